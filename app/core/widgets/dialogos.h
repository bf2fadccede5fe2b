#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QDialog;
class QPushButton;
class QWidget;

namespace tvx {

// The width for a dialog's content in the window of `contexto`: min(preferido, window − 48),
// never below 240. Without a window, the primary screen stands in.
int dialogMaxWidth(const QWidget *contexto, int preferido);
// The same for heights: min(preferido, window − 160), never below 160.
int dialogMaxHeight(const QWidget *contexto, int preferido);

// Opens the dialog with open() and completes with its result once it finishes. Esc, the close
// button and a dialog destroyed before it finished all give QDialog::Rejected. The caller still
// owns the dialog; the result comes back on a later turn of the event loop, so the caller must
// check that its own page still exists before it touches it.
QCoro::Task<int> esperarDialogo(QDialog *dialogo);

// Asks "¿Seguro que deseas eliminar "<nombre>"?" under the title "Eliminar <tipo>"; true only
// when "Eliminar" was pressed.
QCoro::Task<bool> confirmarEliminar(QWidget *contexto, const QString &tipo, const QString &nombre);

// Asks before an action that cannot be undone: "Cancelar" and the action's button in dark red.
// True only when the action's button was pressed; Esc and the close button answer no.
inline constexpr unsigned int kRojoPeligro = 0xFFD32F2F;
QCoro::Task<bool> confirmarAccion(QWidget *contexto, const QString &titulo, const QString &texto,
                                  const QString &textoBoton);

// A request's button while it runs: disabled, with a small ellipsis in place of its label.
void botonEnCurso(QPushButton *boton, bool ocupado, const QString &texto);

// Scrolls a list back to its top over 300 ms (ease-out cubic); nothing without a scroll view.
void desplazarArriba(QAbstractScrollArea *vista);

} // namespace tvx
