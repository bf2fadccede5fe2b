#pragma once

#include "core/utils/colores.h"
#include "core/utils/esperar_dialogo.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractScrollArea;
class QCalendarWidget;
class QDate;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tvx {

class CajaAviso;

// The width for a dialog's content in the window of `contexto`: min(preferido, window − 48),
// never below 240. Without a window, the primary screen stands in.
int dialogMaxWidth(const QWidget *contexto, int preferido);
// The same for heights: min(preferido, window − 160), never below 160.
int dialogMaxHeight(const QWidget *contexto, int preferido);

// The month calendar of the date dialogs: Spanish (Mexico), weeks from Sunday, no week numbers,
// only the days from `primerDia` to `ultimoDia`, as wide as the dialog's window allows.
QCalendarWidget *crearCalendario(QDialog *dialogo, QDate primerDia, QDate ultimoDia);

// The house frame of a dialog: its window title, the title on top in large type (object name
// "titulo") and under it a scrolling body (`CuerpoDialogo`) whose column is returned. The caller
// adds the rest to the column; the dialog grows with it until the screen stops it.
QVBoxLayout *armarDialogo(QDialog *dialogo, const QString &titulo);
// The row of a dialog's title (made by armarDialogo), for what goes beside it.
QHBoxLayout *filaTitulo(QDialog *dialogo);
// Puts a small widget (a help button) right after the title of a dialog made by armarDialogo.
void agregarJuntoAlTitulo(QDialog *dialogo, QWidget *widget);
// A right-aligned row for the dialog's buttons: under the scrolling body of a dialog made by
// armarDialogo, always in view; at the end of any other column.
QHBoxLayout *filaAcciones(QVBoxLayout *columna);
// A hidden error box right above the buttons of a dialog made by armarDialogo, outside the
// scrolling body: a refused request shows where the person just clicked.
CajaAviso *cajaSobreAcciones(QDialog *dialogo);
// Focuses the field and selects its text once the dialog is on screen (open() shows it after
// the constructor).
void enfocarAlAbrir(QLineEdit *campo);

// Opens a dialog made for one answer and waits for it: `leer` of the dialog when it was
// accepted, nothing when it was closed or destroyed. The dialog is deleted afterwards.
template <class Dialogo, class Resultado>
QCoro::Task<std::optional<Resultado>> pedirDialogo(Dialogo *nuevo,
                                                   std::optional<Resultado> (Dialogo::*leer)()
                                                       const)
{
    QPointer<Dialogo> dialogo = nuevo;
    const int resultado = co_await esperarDialogo(dialogo);
    if (!dialogo)
        co_return std::nullopt;
    std::optional<Resultado> respuesta =
        resultado == QDialog::Accepted ? ((*dialogo).*leer)() : std::nullopt;
    dialogo->deleteLater();
    co_return respuesta;
}

// Asks "¿Seguro que deseas eliminar "<nombre>"?" under `titulo` ("Eliminar producto"); true
// only when "Eliminar" was pressed.
QCoro::Task<bool> confirmarEliminar(QWidget *contexto, const QString &titulo,
                                    const QString &nombre);

// Asks before an action that cannot be undone: "Cancelar" and the action's button in dark red.
// True only when the action's button was pressed; Esc and the close button answer no.
inline constexpr unsigned int kRojoPeligro = colores::rojoOscuro;
QCoro::Task<bool> confirmarAccion(QWidget *contexto, const QString &titulo, const QString &texto,
                                  const QString &textoBoton);

// Enables or disables a button that may hold the focus: disabled, it lets the focus go rather
// than hand it to the next field (which would scroll the view there), and takes it back when
// enabled again if nothing else took it meanwhile.
void habilitarSinMoverFoco(QWidget *boton, bool habilitado);
// A request's button while it runs: disabled, with a small spinner in place of its label; with
// `textoOcupado`, that label stays and the spinner takes the icon's place. Not busy: `texto` and
// the button's own icon again.
void botonEnCurso(QPushButton *boton, bool ocupado, const QString &texto,
                  const QString &textoOcupado = {});
// Whether the button shows the spinner of botonEnCurso.
bool botonMuestraGiro(const QPushButton *boton);

// Scrolls a list back to its top over 300 ms (ease-out cubic); nothing without a scroll view.
void desplazarArriba(QAbstractScrollArea *vista);

} // namespace tvx
