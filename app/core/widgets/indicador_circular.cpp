/*
 * Draws a turning three-quarter arc, either as single frames for icons or as a widget that
 * animates itself. In the widget, a timer advances the angle and requests a repaint, and
 * paintEvent draws the arc at that angle. The timer runs only from the show event to the hide
 * event, so a hidden spinner causes no repaints.
 */
#include "core/widgets/indicador_circular.h"

#include "core/widgets/tema.h"

#include <QPainter>
#include <QTimer>

namespace tvx {

QPixmap fotogramaGiro(const QColor &color, int angulo, int lado, qreal escala)
{
    const QSize pixeles = QSize(lado, lado) * escala;
    if (pixeles.isEmpty())
        return QPixmap(); // a squeezed button: nothing to paint on
    QPixmap pixmap(pixeles);
    pixmap.setDevicePixelRatio(escala);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree, anticlockwise, so the minus sign turns it
    // clockwise. The inset of 1 keeps the stroke of 2 inside the square.
    p.drawArc(QRectF(1, 1, lado - 2, lado - 2), -angulo * 16, 270 * 16);
    return pixmap;
}

IndicadorCircular::IndicadorCircular(int tamano, QWidget *padre)
    : QWidget(padre), _tamano(tamano), _temporizador(new QTimer(this))
{
    setFixedSize(tamano, tamano);
    _temporizador->setInterval(16);
    connect(_temporizador, &QTimer::timeout, this, [this] {
        // 6 degrees every 16 ms make a full turn in 60 steps, about one second.
        _angulo = (_angulo + 6) % 360;
        update();
    });
}

void IndicadorCircular::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal grosor = qMax(2.0, _tamano / 10.0);
    QPen pluma(QColor(colores::primario), grosor, Qt::SolidLine, Qt::RoundCap);
    pintor.setPen(pluma);
    const QRectF caja = QRectF(rect()).adjusted(grosor, grosor, -grosor, -grosor);
    pintor.drawArc(caja, -_angulo * 16, 270 * 16);
}

void IndicadorCircular::showEvent(QShowEvent *evento)
{
    _temporizador->start();
    QWidget::showEvent(evento);
}

void IndicadorCircular::hideEvent(QHideEvent *evento)
{
    _temporizador->stop();
    QWidget::hideEvent(evento);
}

} // namespace tvx
