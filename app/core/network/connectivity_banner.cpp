/*
 * Shows the loss of connection as a red bar whose fixed height is animated. A change of the shared
 * ConnectionStatus reaches _alCambiarEstado, which records the new state and runs the animation;
 * each step sets the height through _aplicarAltura, and paintEvent draws for the height it finds.
 * The stored _conectado decides both the height aimed at and whether the icon and text are drawn.
 */
#include "core/network/connectivity_banner.h"

#include "core/network/connection_status.h"
#include "core/utils/colores.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QColor kFondo = QColor::fromRgba(colores::error);
constexpr int kIcono = 16;
constexpr int kSeparacion = 8;

QString textoSinConexion()
{
    return u"Sin conexión — reintentando..."_s;
}

QFont fuenteTexto(const QFont &base)
{
    QFont fuente = base;
    fuente.setPixelSize(12);
    fuente.setWeight(QFont::DemiBold);
    return fuente;
}

// Wi-Fi arcs with a slash across them, drawn in a 16 x 16 box.
void pintarWifiTachado(QPainter &p, const QRectF &caja)
{
    p.save();
    p.translate(caja.topLeft());
    p.scale(caja.width() / 16.0, caja.height() / 16.0);
    QPen pluma(QColor(colores::blanco), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pluma);
    p.setBrush(Qt::NoBrush);
    const QPointF centro(8.0, 13.0);
    for (const double radio : {10.5, 7.0, 3.5}) {
        const QRectF arco(centro.x() - radio, centro.y() - radio, 2 * radio, 2 * radio);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: the
        // arc starts at 45 degrees and spans 90, so it is the top quarter of its circle. The
        // largest one, radius 10.5 around y 13, peaks at y 2.5, inside the box.
        p.drawArc(arco, 45 * 16, 90 * 16);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(colores::blanco));
    p.drawEllipse(centro, 1.3, 1.3);
    p.setPen(pluma);
    p.drawLine(QPointF(2.0, 2.0), QPointF(14.0, 14.0));
    p.restore();
}

} // namespace

ConnectivityBanner::ConnectivityBanner(QWidget *parent)
    : QWidget(parent), _animacion(new QVariantAnimation(this)),
      _conectado(connectionStatus().conectado())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _animacion->setDuration(kDuracionMs);
    connect(_animacion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &valor) { _aplicarAltura(valor.toInt()); });
    // The first height is set without animation, so a banner created while offline is open from
    // the start.
    _aplicarAltura(_conectado ? 0 : kAltura);
    connect(&connectionStatus(), &ConnectionStatus::cambiado, this,
            &ConnectivityBanner::_alCambiarEstado);
}

QSize ConnectivityBanner::sizeHint() const
{
    return {0, _conectado ? 0 : kAltura};
}

void ConnectivityBanner::_aplicarAltura(int altura)
{
    setFixedHeight(altura);
}

void ConnectivityBanner::_alCambiarEstado()
{
    const bool conectado = connectionStatus().conectado();
    if (conectado == _conectado)
        return;
    _conectado = conectado;
    _animacion->stop();
    // Starting from the present height lets a change in mid-movement turn round without a jump: if
    // the bar is closing and stands at 20, it opens again from 20 to 32.
    _animacion->setStartValue(height());
    _animacion->setEndValue(_conectado ? 0 : kAltura);
    _animacion->start();
    update();
}

void ConnectivityBanner::paintEvent(QPaintEvent *)
{
    if (height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kFondo);
    if (_conectado)
        return; // closing: the bar shrinks empty

    const QFont fuente = fuenteTexto(font());
    const QFontMetrics medidas(fuente);
    const QString texto = textoSinConexion();
    const int anchoTexto = medidas.horizontalAdvance(texto);
    const int anchoTotal = kIcono + kSeparacion + anchoTexto;
    // Centred on the full bar height, so the content slides in as the bar opens.
    const double x = (width() - anchoTotal) / 2.0;
    // At the full height of 32 the centre is 16; at 20 it is 16 - 12 = 4, so the upper part of the
    // content is still cut off by the top edge.
    const double centroY = kAltura / 2.0 - (kAltura - height());
    pintarWifiTachado(p, QRectF(x, centroY - kIcono / 2.0, kIcono, kIcono));
    p.setFont(fuente);
    p.setPen(QColor(colores::blanco));
    const QRectF cajaTexto(x + kIcono + kSeparacion, centroY - medidas.height() / 2.0,
                           anchoTexto + 1, medidas.height());
    p.drawText(cajaTexto, Qt::AlignLeft | Qt::AlignVCenter, texto);
}

} // namespace tvx
