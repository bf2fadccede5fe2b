// Rounded boxes drawn from a cached picture instead of the style sheet.
//
// The style sheet draws a rounded background as an antialiased path, and Qt's raster engine hands
// every such fill taller than ~96 rows to its thread pool and waits for the helpers: on a list
// repainted at each keystroke that handoff, not the pixels, is most of the paint. A cached
// picture copied inside a plain rectangle clip is blended row by row on the painting thread.
#pragma once

#include <QColor>

class QPainter;
class QPixmap;
class QPoint;
class QRect;
class QRegion;

namespace tvx {

struct EstiloCaja
{
    QColor fondo;
    QColor borde; // a 1 px line inside the box's edge; transparent for none
    qreal radio = 0;
};

// Draws `caja` with `estilo` where `region` (the paint event's) needs it, one rectangle of the
// region at a time. Leaves the painter's clip as it found it.
void pintarCaja(QPainter &pintor, const QRegion &region, const QRect &caja,
                const EstiloCaja &estilo);

// Copies `dibujo` to `origen` where `region` needs it, one rectangle of the region at a time (a
// region clip would send the copy down Qt's general path, with its helpers).
void copiarPorPartes(QPainter &pintor, const QRegion &region, const QPoint &origen,
                     const QPixmap &dibujo);

// The app's plain card: its background, no line, the card's radius.
EstiloCaja estiloTarjeta();

} // namespace tvx
