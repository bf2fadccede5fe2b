/*
 * Shows the cashier the queued sales marked as failed: a strip with their count, and a dialog that
 * lists them and can send the queue again. Both take their data from ventasConError() on each
 * refresh, so the queue stays the only source of truth. The strip rereads it when a sync run
 * starts or ends and when its dialog closes. In the dialog, reintentar() sets a busy flag, waits
 * for the sync manager's run and has _redibujar() rebuild the list and buttons before and after
 * it.
 */
#include "core/offline/ventas_error_banner.h"

#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

namespace {

const QColor kAmbar = QColor::fromRgba(colores::aviso);
const QColor kNaranjaError = QColor::fromRgba(colores::naranjaClaro);
const QColor kGris = QColor::fromRgba(colores::gris);
constexpr int kIconoBanner = 16;
constexpr int kSeparacionBanner = 8;
constexpr int kMargenBanner = 16;
constexpr int kAnchoDialogo = 480;
constexpr int kAltoListaMaximo = 320;

QList<VentaPendiente> ventasConError()
{
    // A failed read is logged and gives an empty list, so no exception reaches the event handlers
    // and slots that call this.
    try {
        return ColaVentasService::obtenerConError();
    } catch (const std::exception &e) {
        qWarning().noquote() << "No se pudo leer la cola de ventas:" << QString::fromUtf8(e.what());
    }
    return {};
}

// An "error" outline icon: a ring with an exclamation mark, in a 16 x 16 box.
void pintarIconoError(QPainter &p, const QRectF &caja, const QColor &color)
{
    p.save();
    p.translate(caja.topLeft());
    // From here on coordinates are in a 16-unit square, whatever the size of the box; the pen
    // widths scale with it.
    p.scale(caja.width() / 16.0, caja.height() / 16.0);
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.7, 6.7);
    p.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 4.6), QPointF(8, 8.8));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(8, 11.3), 1.0, 1.0);
    p.restore();
}

// A transparent square of kIconoBanner logical pixels, backed by enough real ones for the screen:
// at a scale of 1.5 it holds 24 x 24 pixels, yet painters still draw in 16 x 16 units.
QPixmap lienzo(qreal escala)
{
    QPixmap pixmap(QSize(kIconoBanner, kIconoBanner) * escala);
    pixmap.setDevicePixelRatio(escala);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A circular arrow.
QPixmap iconoRefrescar(const QColor &color, qreal escala)
{
    QPixmap pixmap = lienzo(escala);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    const QRectF aro(2.5, 2.5, 11, 11);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock: the arc
    // runs from 60 to 350 degrees, and the arrowhead sits in the gap of 70 that remains.
    p.drawArc(aro, 60 * 16, 290 * 16);
    QPainterPath punta;
    punta.moveTo(13.8, 1.2);
    punta.lineTo(13.8, 6.4);
    punta.lineTo(8.8, 5.6);
    punta.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(punta);
    return pixmap;
}

QPixmap iconoGiro(const QColor &color, int angulo, qreal escala)
{
    return fotogramaGiro(color, angulo, kIconoBanner, escala);
}

QLabel *etiqueta(const QString &texto, const QFont &f, const QColor &color, QWidget *padre)
{
    auto *label = new QLabel(texto, padre);
    // Plain text, because a label would otherwise guess the format and could render markup found
    // in a stored error message.
    label->setTextFormat(Qt::PlainText);
    label->setFont(f);
    // An invalid colour, passed as {}, keeps the colour of the theme.
    if (color.isValid()) {
        QPalette paleta = label->palette();
        paleta.setColor(QPalette::WindowText, color);
        label->setPalette(paleta);
    }
    return label;
}

QWidget *filaDeVenta(const VentaPendiente &venta, QWidget *padre)
{
    auto *fila = new QWidget(padre);
    auto *rejilla = new QGridLayout(fila);
    rejilla->setContentsMargins(0, 8, 0, 8);
    rejilla->setHorizontalSpacing(12);
    rejilla->setVerticalSpacing(4);
    const QString fecha = venta.creadoEn.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    rejilla->addWidget(etiqueta(fecha, fuente(14, QFont::DemiBold), {}, fila), 0, 0);
    auto *monto = etiqueta(formatearMoneda(DialogoVentasConError::montoDe(venta.payload)),
                           fuente(14, QFont::Bold), {}, fila);
    monto->setObjectName(QStringLiteral("monto"));
    rejilla->addWidget(monto, 0, 1, Qt::AlignRight);
    // The reason takes a second row across both columns and wraps, so a long one makes the row
    // taller, not wider.
    if (venta.ultimoError) {
        auto *error = etiqueta(*venta.ultimoError, fuente(12), kNaranjaError, fila);
        error->setObjectName(QStringLiteral("ultimoError"));
        error->setWordWrap(true);
        rejilla->addWidget(error, 1, 0, 1, 2);
    }
    rejilla->setColumnStretch(0, 1);
    return fila;
}

} // namespace

// ---- strip ------------------------------------------------------------------------------------

VentasErrorBanner::VentasErrorBanner(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(&syncManager(), &SyncManager::cambiado, this, &VentasErrorBanner::actualizar);
    // The signal only comes with a sync run, so sales that failed earlier need this first reading.
    actualizar();
}

QString VentasErrorBanner::textoPara(qsizetype cantidad)
{
    if (cantidad == 1)
        return QStringLiteral("1 venta no se pudo sincronizar -- toca para revisar");
    return formatearEntero(cantidad) +
           QStringLiteral(" ventas no se pudieron sincronizar -- toca para revisar");
}

QString VentasErrorBanner::texto() const
{
    return _cantidad > 0 ? textoPara(_cantidad) : QString();
}

// Rereads the queue and sizes the strip to match. With no failed sales it is hidden and has height
// 0, and updateGeometry() makes the surrounding layout ask for the new size.
void VentasErrorBanner::actualizar()
{
    _cantidad = ventasConError().size();
    setFixedHeight(_cantidad > 0 ? kAltura : 0);
    setVisible(_cantidad > 0);
    updateGeometry();
    update();
}

QSize VentasErrorBanner::sizeHint() const
{
    return {0, _cantidad > 0 ? kAltura : 0};
}

void VentasErrorBanner::paintEvent(QPaintEvent *)
{
    if (_cantidad <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kAmbar);

    const QFont f = fuente(12, QFont::DemiBold);
    const QFontMetrics medidas(f);
    // Room left for the text after both margins, the icon and the gap: a strip 400 wide leaves 400
    // - 32 - 16 - 8 = 344. A longer text is cut with an ellipsis.
    const int disponible = qMax(0, width() - 2 * kMargenBanner - kIconoBanner - kSeparacionBanner);
    const QString linea = medidas.elidedText(texto(), Qt::ElideRight, disponible);
    const int anchoTexto = medidas.horizontalAdvance(linea);
    // Icon, gap and text are centred as one block: at width 400 with a text of 200, the block
    // takes 224 and starts at 88, so the text starts at 112.
    const double x = (width() - (kIconoBanner + kSeparacionBanner + anchoTexto)) / 2.0;
    const double centroY = height() / 2.0;
    pintarIconoError(p, QRectF(x, centroY - kIconoBanner / 2.0, kIconoBanner, kIconoBanner),
                     QColor(colores::blanco));
    p.setFont(f);
    p.setPen(QColor(colores::blanco));
    p.drawText(QRectF(x + kIconoBanner + kSeparacionBanner, centroY - medidas.height() / 2.0,
                      anchoTexto + 1, medidas.height()),
               Qt::AlignLeft | Qt::AlignVCenter, linea);
}

void VentasErrorBanner::mouseReleaseEvent(QMouseEvent *evento)
{
    // Acts on release and only inside the strip, so a press can be cancelled by dragging away.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()) &&
        _cantidad > 0)
        abrirDialogo();
}

// Opens the dialog without blocking the caller. It deletes itself once closed, so the returned
// pointer must not be kept beyond that; a caller that needs it longer should hold a QPointer.
DialogoVentasConError *VentasErrorBanner::abrirDialogo()
{
    auto *dialogo = new DialogoVentasConError(window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &QDialog::finished, this, &VentasErrorBanner::actualizar);
    dialogo->open();
    return dialogo;
}

// ---- dialog -----------------------------------------------------------------------------------

DialogoVentasConError::DialogoVentasConError(QWidget *parent)
    : QDialog(parent), _giro(new QTimer(this))
{
    const QString titulo = QStringLiteral("Ventas sin sincronizar");
    setWindowTitle(titulo);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 24, 24, 20);
    columna->setSpacing(0);
    // The dialog follows the size of its contents, so it grows or shrinks when _redibujar() swaps
    // the list.
    columna->setSizeConstraint(QLayout::SetFixedSize);

    columna->addWidget(etiqueta(titulo, fuente(22, QFont::DemiBold), {}, this));
    columna->addSpacing(16);
    auto *explicacion = etiqueta(
        QStringLiteral("Se cobraron en el mostrador sin conexión, pero el servidor las rechazó al "
                       "intentar sincronizarlas. NO se han perdido -- siguen guardadas en este "
                       "equipo. Revisa el motivo y vuelve a intentar; si el problema persiste, "
                       "contacta a soporte antes de cerrar la app."),
        fuente(13), kGris, this);
    explicacion->setWordWrap(true);
    explicacion->setFixedWidth(kAnchoDialogo);
    columna->addWidget(explicacion);
    columna->addSpacing(16);
    // A slot of its own for the list, so that _redibujar() can replace it without disturbing the
    // widgets above and below.
    _contenido = new QVBoxLayout;
    _contenido->setContentsMargins(0, 0, 0, 0);
    columna->addLayout(_contenido);
    columna->addSpacing(24);

    auto *botones = new QHBoxLayout;
    botones->setSpacing(8);
    botones->addStretch(1);
    _cerrar = crearBoton(QStringLiteral("Cerrar"), VarianteBoton::texto, this);
    _reintentar =
        crearBoton(QStringLiteral("Reintentar sincronización"), VarianteBoton::lleno, this);
    _reintentar->setIconSize(QSize(kIconoBanner, kIconoBanner));
    // Push buttons in a QDialog are auto-default, which would let Enter press one of them.
    for (QPushButton *boton : {_cerrar, _reintentar})
        boton->setAutoDefault(false);
    botones->addWidget(_cerrar);
    botones->addWidget(_reintentar);
    columna->addLayout(botones);

    connect(_cerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(_reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(reintentar()); });
    _giro->setInterval(50);
    connect(_giro, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms; the remainder takes 330
        // back to 0.
        _anguloGiro = (_anguloGiro + 30) % 360;
        _reintentar->setIcon(QIcon(
            iconoGiro(colorConOpacidad(colores::texto, 0.38), _anguloGiro, devicePixelRatioF())));
    });
    // Comes last because it uses the buttons, the timer and _contenido created above.
    _redibujar();
}

// Adds up the numeric "monto" of each entry in "pagos". Anything of another shape is skipped:
// amounts of 100, 50.5 and "20" as text give 150.5, and a payload without a "pagos" array gives 0.
double DialogoVentasConError::montoDe(const Json &payload)
{
    double total = 0;
    if (!payload.is_object())
        return total;
    const auto pagos = payload.find("pagos");
    if (pagos == payload.end() || !pagos->is_array())
        return total;
    for (const Json &pago : *pagos) {
        if (!pago.is_object())
            continue;
        const auto monto = pago.find("monto");
        if (monto != pago.end() && monto->is_number())
            total += monto->get<double>();
    }
    return total;
}

void DialogoVentasConError::_redibujar()
{
    if (_lista) {
        // Deleted on the next turn: "Reintentar" calls this from its own click.
        _contenido->removeWidget(_lista);
        // Hidden now because it lives on until the event loop deletes it, and would otherwise stay
        // on screen beside its replacement.
        _lista->hide();
        _lista->deleteLater();
        _lista = nullptr;
    }
    const QList<VentaPendiente> ventas = ventasConError();
    if (ventas.isEmpty()) {
        _lista = etiqueta(QStringLiteral("Ya no quedan ventas con error."), fuente(), {}, this);
        _lista->setObjectName(QStringLiteral("sinVentas"));
    } else {
        // Created without a parent; setWidget() below hands it to the scroll area, which deletes
        // it together with the list.
        auto *filas = new QWidget;
        filas->setObjectName(QStringLiteral("filas"));
        auto *pila = new QVBoxLayout(filas);
        pila->setContentsMargins(0, 0, 0, 0);
        pila->setSpacing(0);
        for (qsizetype i = 0; i < ventas.size(); ++i) {
            // Dividers go between rows only, so none stands above the first.
            if (i > 0) {
                auto *divisor = new QFrame(filas);
                divisor->setFrameShape(QFrame::HLine);
                divisor->setFrameShadow(QFrame::Plain);
                QPalette paleta = divisor->palette();
                paleta.setColor(QPalette::WindowText, QColor::fromRgba(colores::contornoSuave));
                divisor->setPalette(paleta);
                pila->addWidget(divisor);
            }
            pila->addWidget(filaDeVenta(ventas[i], filas));
        }
        auto *desplazable = new QScrollArea(this);
        desplazable->setFrameShape(QFrame::NoFrame);
        desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        desplazable->setWidgetResizable(true);
        desplazable->setWidget(filas);
        // Wrapped error texts make the height depend on the width, so it is asked for at the width
        // the list will have. Content 180 high gets exactly that; content 500 high is held to 320
        // and scrolls.
        const int alto = filas->hasHeightForWidth() ? filas->heightForWidth(kAnchoDialogo)
                                                    : filas->sizeHint().height();
        desplazable->setFixedSize(kAnchoDialogo, qMin(kAltoListaMaximo, alto));
        _lista = desplazable;
    }
    _contenido->addWidget(_lista);

    _cerrar->setEnabled(!_reintentando);
    _reintentar->setEnabled(!_reintentando);
    if (_reintentando) {
        _reintentar->setText(QStringLiteral("Reintentando..."));
        // Draws the current frame at once; the timer's first tick comes only after 50 ms.
        _reintentar->setIcon(QIcon(
            iconoGiro(colorConOpacidad(colores::texto, 0.38), _anguloGiro, devicePixelRatioF())));
        _giro->start();
    } else {
        _giro->stop();
        _reintentar->setText(QStringLiteral("Reintentar sincronización"));
        _reintentar->setIcon(
            QIcon(iconoRefrescar(QColor::fromRgba(colores::sobrePrimario), devicePixelRatioF())));
    }
    // Sent once list and buttons match the new state, so a listener sees the finished redraw.
    emit redibujado();
}

// Runs one replay and shows its result. The flag turns away a second call while the first waits,
// and a failure is passed on to whoever awaits the task.
QCoro::Task<> DialogoVentasConError::reintentar()
{
    if (_reintentando)
        co_return;
    // The dialog can be closed, and so deleted, during the wait; this pointer turns null then.
    QPointer<DialogoVentasConError> self(this);
    _reintentando = true;
    // Must come before the wait: it disables both buttons and starts the spinner.
    _redibujar();
    std::exception_ptr falla;
    try {
        // Returns at once when another run is under way; nothing more is waited for then.
        co_await syncManager().sincronizarPendientes();
    } catch (...) {
        // Kept for later, because the buttons have to be restored before the exception leaves.
        falla = std::current_exception();
    }
    // self is tested first, since isVisible() may not be called on a deleted dialog. A closed one
    // is left alone.
    if (self && isVisible()) {
        _reintentando = false;
        _redibujar();
        // Closes by itself only after a run that did not throw and left no failed sale; otherwise
        // the redrawn list stays up with the current reasons.
        if (!falla && ventasConError().isEmpty())
            accept();
    }
    // Touches only a local of the coroutine, so it works even when the dialog is gone.
    if (falla)
        std::rethrow_exception(falla);
}

} // namespace tvx
