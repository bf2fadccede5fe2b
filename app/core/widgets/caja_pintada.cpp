/*
 * Paints rounded boxes by copying ready-made pictures. A request looks for its picture in Qt's
 * application-wide pixmap cache, draws and stores it when it isn't there, and then copies only the
 * parts that the region asks for. As the cache may drop entries at any time, a picture is looked
 * up on each paint and not kept here.
 */
#include "core/widgets/caja_pintada.h"

#include "core/utils/colores.h"
#include "core/widgets/tema.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegion>

namespace tvx {

namespace {

QPixmap dibujoDeCaja(const QSize &tamano, const EstiloCaja &estilo, qreal escala)
{
    // The key holds everything the drawing depends on; a new field in the style must join it, or
    // boxes that differ only there would share a picture.
    const QString clave = QStringLiteral("tvx-caja:%1x%2:%3:%4:%5:%6")
                              .arg(tamano.width())
                              .arg(tamano.height())
                              .arg(estilo.fondo.rgba())
                              .arg(estilo.borde.rgba())
                              .arg(estilo.radio)
                              .arg(escala);
    QPixmap dibujo;
    if (QPixmapCache::find(clave, &dibujo))
        return dibujo;
    // A 100x40 box at scale 2 gets 200x80 pixels; with the ratio set, the painting below still
    // works in 100x40.
    dibujo = QPixmap(tamano * escala);
    dibujo.setDevicePixelRatio(escala);
    dibujo.fill(Qt::transparent);
    {
        QPainter p(&dibujo);
        p.setRenderHint(QPainter::Antialiasing);
        // As the style sheet lays them: the background inside the line, the line 1 px wide, and
        // square corners on a box too small for its radius.
        const qreal radio =
            2 * estilo.radio <= qMin(tamano.width(), tamano.height()) ? estilo.radio : 0;
        const bool conBorde = estilo.borde.alpha() > 0;
        const QRectF exterior(QPointF(0, 0), QSizeF(tamano));
        const QRectF interior = conBorde ? exterior.adjusted(1, 1, -1, -1) : exterior;
        const qreal radioInterior = conBorde ? qMax<qreal>(0, radio - 1) : radio;
        QPainterPath fondo;
        fondo.addRoundedRect(interior, radioInterior, radioInterior);
        p.fillPath(fondo, estilo.fondo);
        if (conBorde) {
            QPainterPath linea;
            // Two outlines in one path under the default odd-even fill leave only the ring between
            // them; radii of 12 outside and 11 inside keep it even.
            linea.addRoundedRect(exterior, radio, radio);
            linea.addRoundedRect(interior, radioInterior, radioInterior);
            p.fillPath(linea, estilo.borde);
        }
    }
    QPixmapCache::insert(clave, dibujo);
    return dibujo;
}

} // namespace

void pintarCaja(QPainter &pintor, const QRegion &region, const QRect &caja,
                const EstiloCaja &estilo)
{
    if (caja.isEmpty())
        return;
    const QPixmap dibujo = dibujoDeCaja(caja.size(), estilo, pintor.device()->devicePixelRatioF());
    copiarPorPartes(pintor, region.intersected(caja), caja.topLeft(), dibujo);
}

void copiarPorPartes(QPainter &pintor, const QRegion &region, const QPoint &origen,
                     const QPixmap &dibujo)
{
    pintor.save();
    for (const QRect &parte : region) {
        // A single rectangle clip keeps the copy on this thread.
        pintor.setClipRect(parte);
        pintor.drawPixmap(origen, dibujo);
    }
    pintor.restore();
}

EstiloCaja estiloTarjeta()
{
    return {QColor(colores::tarjeta), Qt::transparent, tema::radioTarjeta};
}

} // namespace tvx
