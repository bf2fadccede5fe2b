#pragma once

#include "core/widgets/iconos.h"

#include <QColor>
#include <QFrame>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace tvx {

// Red for errors, green for success, orange for a ticket that could not be printed or e-mailed
// (and other warnings).
enum class TipoMensaje { error, exito, aviso };

QColor colorDeMensaje(TipoMensaje tipo);

// A short message floating at the bottom of its page. It is a child of the page, so it goes
// away with it; it hides itself after its duration. A page shows one bar at a time: a new one
// takes the place of the one on screen.
class BarraMensaje : public QFrame
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds duracionNormal{4000};

    BarraMensaje(QWidget *pagina, const QString &titulo, const QString &texto, const QColor &fondo,
                 std::optional<Icono> icono, std::chrono::milliseconds duracion);

    QString titulo() const;
    QString texto() const;
    QColor fondo() const { return _fondo; }
    // Closes the bar now.
    void cerrar();

    // A button at the right end (white text) that runs `accion` once and closes the bar.
    QPushButton *agregarAccion(const QString &texto, std::function<void()> accion);
    QPushButton *botonAccion() const { return _accion; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void colocar();

    QColor _fondo;
    QLabel *_titulo = nullptr;
    QLabel *_texto = nullptr;
    QHBoxLayout *_fila = nullptr;
    QPushButton *_accion = nullptr;
    QTimer *_temporizador = nullptr;
};

// Shows `texto` at the bottom of `pagina`; nothing when the page is null.
BarraMensaje *mostrarMensaje(QWidget *pagina, const QString &texto, TipoMensaje tipo,
                             std::chrono::milliseconds duracion = BarraMensaje::duracionNormal);

// A bar of a colour the page chooses.
BarraMensaje *
mostrarMensajeEnColor(QWidget *pagina, const QString &texto, const QColor &fondo,
                      std::chrono::milliseconds duracion = BarraMensaje::duracionNormal);

// The back-office pages' bar: red accent for an error, orange for a warning, green otherwise.
BarraMensaje *mostrarMensajeAcento(QWidget *pagina, const QString &texto, TipoMensaje tipo,
                                   std::chrono::milliseconds duracion = BarraMensaje::duracionNormal);

// A failure's text: orange for a write whose outcome is unknown, red for any other.
BarraMensaje *mostrarFalla(QWidget *pagina, const std::exception_ptr &falla,
                           std::chrono::milliseconds duracion = BarraMensaje::duracionNormal);
// The same for a page's own text (already the failure's message) with its kind.
TipoMensaje tipoMensajeDeFalla(const std::exception_ptr &falla);

// A bar with a white icon, a bold title and a smaller detail line under it.
BarraMensaje *mostrarNotificacion(QWidget *pagina, const QString &titulo, const QString &detalle,
                                  Icono icono, const QColor &fondo,
                                  std::chrono::milliseconds duracion);

// A message bar never covers this widget: it floats above it (a pay button pinned to the
// bottom of its page).
void marcarSinTapar(QWidget *widget);

// The bar that a page shows now, if any.
BarraMensaje *barraActual(const QWidget *pagina);

} // namespace tvx
