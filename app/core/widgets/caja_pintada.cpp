#include "core/widgets/caja_pintada.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegion>

namespace tvx {

namespace {

QPixmap dibujoDeCaja(const QSize &tamano, const EstiloCaja &estilo, qreal escala)
{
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
    dibujo = QPixmap(tamano * escala);
    dibujo.setDevicePixelRatio(escala);
    dibujo.fill(Qt::transparent);
    {
        QPainter p(&dibujo);
        p.setRenderHint(QPainter::Antialiasing);
        // As the style sheet lays them: the background inside the line, the line 1 px wide.
        const bool conBorde = estilo.borde.alpha() > 0;
        const QRectF exterior(QPointF(0, 0), QSizeF(tamano));
        const QRectF interior = conBorde ? exterior.adjusted(1, 1, -1, -1) : exterior;
        const qreal radioInterior = conBorde ? qMax<qreal>(0, estilo.radio - 1) : estilo.radio;
        QPainterPath fondo;
        fondo.addRoundedRect(interior, radioInterior, radioInterior);
        p.fillPath(fondo, estilo.fondo);
        if (conBorde) {
            QPainterPath linea;
            linea.addRoundedRect(exterior, estilo.radio, estilo.radio);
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
    pintor.save();
    for (const QRect &parte : region.intersected(caja)) {
        // A single rectangle clip keeps the copy on this thread (a region clip would not).
        pintor.setClipRect(parte);
        pintor.drawPixmap(caja.topLeft(), dibujo);
    }
    pintor.restore();
}

} // namespace tvx
