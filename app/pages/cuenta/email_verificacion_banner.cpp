/*
 * Draws a clickable bar that asks the user to confirm their e-mail address, and hides it once that
 * is done. The constructor starts _cargar(), which reads the stored session; a left click goes
 * through abrirDialogo() to _abrirDialogo(), which waits for the code dialog and hides the bar
 * after it is accepted. Visibility is derived in _actualizar() alone, from _cargando and
 * _verificado, so a change to either must be followed by that call.
 */
#include "pages/cuenta/email_verificacion_banner.h"

#include "core/network/auth_session.h"
#include "core/network/reporte_errores.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/cuenta/dialogo_verificar_email.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace tvx {

namespace {
constexpr int kAltoBanner = 32;
constexpr int kIcono = 16;
} // namespace

EmailVerificacionBanner::EmailVerificacionBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emailVerificacionBanner"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kAltoBanner);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(textoBanner());
    _actualizar();
    lanzarSinEsperar(_cargar());
}

QString EmailVerificacionBanner::textoBanner()
{
    return QStringLiteral(
        "Confirma tu correo -- toca aquí para ingresar el código que te enviamos");
}

QCoro::Task<> EmailVerificacionBanner::_cargar()
{
    QPointer self(this);
    // Starts as true so that having no stored session, or failing to read it, ends with the bar
    // hidden.
    bool verificado = true;
    try {
        if (auto sesion = co_await AuthSession().cargar())
            verificado = sesion->emailVerificado;
    } catch (...) {
        // A state that cannot be read leaves the bar away: it is a reminder, not a gate.
        reportarSalvoConexion(std::current_exception());
    }
    if (!self)
        co_return;
    _verificado = verificado;
    _cargando = false;
    _actualizar();
    emit cargado();
}

void EmailVerificacionBanner::_actualizar()
{
    setVisible(!_cargando && !_verificado);
}

void EmailVerificacionBanner::abrirDialogo()
{
    // _abrirDialogo() raises this flag before its first wait, so further clicks cannot stack a
    // second dialog.
    if (_dialogoAbierto)
        return;
    lanzarSinEsperar(_abrirDialogo());
}

QCoro::Task<> EmailVerificacionBanner::_abrirDialogo()
{
    QPointer self(this);
    _dialogoAbierto = true;
    QPointer<DialogoVerificarEmail> dialogo = new DialogoVerificarEmail(window());
    const int resultado = co_await esperarDialogo(dialogo);
    // The dialog is a child of the window and can be destroyed with it during the wait; the
    // QPointer is then null.
    if (dialogo)
        dialogo->deleteLater();
    if (self)
        _dialogoAbierto = false;
    if (resultado != QDialog::Accepted)
        co_return;
    // Touches no member, so it runs even if the bar was destroyed while the dialog was open; only
    // the lines after the next test need the bar.
    co_await AuthSession().actualizarEmailVerificado();
    if (!self)
        co_return;
    _verificado = true;
    _actualizar();
}

void EmailVerificacionBanner::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        abrirDialogo();
    QWidget::mouseReleaseEvent(evento);
}

void EmailVerificacionBanner::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), QColor::fromRgba(kColorFondo));
    const QFont letra = fuente(tema::textoPequeno, QFont::DemiBold);
    pintor.setFont(letra);
    const QFontMetrics medidas(letra);
    const int margen = 12;
    const int separacion = 8;
    // At a width of 400 this leaves 400 - 24 - 16 - 8 = 352 pixels for the text; qMax keeps a very
    // narrow bar from giving a negative width.
    const int anchoTexto = qMax(0, width() - 2 * margen - kIcono - separacion);
    const QString texto = medidas.elidedText(textoBanner(), Qt::ElideRight, anchoTexto);
    const int anchoTotal = kIcono + separacion + medidas.horizontalAdvance(texto);
    // Icon and text are centred as one block, but never start left of the margin.
    const int x = qMax(margen, (width() - anchoTotal) / 2);
    pintor.drawPixmap(
        x, (height() - kIcono) / 2,
        pixmapIcono(Icono::correoNoLeido, kIcono, QColor(colores::blanco), devicePixelRatioF()));
    pintor.setPen(QColor(colores::blanco));
    pintor.drawText(QRect(x + kIcono + separacion, 0, anchoTexto, height()),
                    Qt::AlignLeft | Qt::AlignVCenter, texto);
}

} // namespace tvx
