/*
 * Arranges items in wrapped lines with one routine, acomodar, which heightForWidth runs to measure
 * and setGeometry runs to place. Sharing it keeps the height asked for equal to the height used at
 * the same width. The layout owns the entries of _items and lays them out in the order added; an
 * item that reports itself empty gets no place and no spacing.
 */
#include "core/widgets/flujo_layout.h"

#include <QWidget>

namespace tvx {

FlujoLayout::FlujoLayout(QWidget *padre, int espacioH, int espacioV)
    : QLayout(padre), _espacioH(espacioH), _espacioV(espacioV)
{
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass. takeAt gives up ownership of each one and returns null
// when none is left, which ends the loop.
FlujoLayout::~FlujoLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlujoLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

// Code that walks a layout counts on null past the end to know when to stop.
QLayoutItem *FlujoLayout::itemAt(int indice) const
{
    return indice >= 0 && indice < _items.size() ? _items.at(indice) : nullptr;
}

QLayoutItem *FlujoLayout::takeAt(int indice)
{
    return indice >= 0 && indice < _items.size() ? _items.takeAt(indice) : nullptr;
}

// The height of 0 does no harm: acomodar uses only the position and width of the area.
int FlujoLayout::heightForWidth(int ancho) const
{
    return acomodar(QRect(0, 0, ancho, 0), true);
}

// The largest minimum in each direction, not a sum, since every item can have a line to itself:
// 80×20 and 50×30 give 80×30 plus the margins.
QSize FlujoLayout::minimumSize() const
{
    QSize tamano;
    for (const QLayoutItem *item : _items)
        tamano = tamano.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return tamano + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlujoLayout::sizeHint() const
{
    // One line when there is room for it.
    int ancho = 0;
    int alto = 0;
    int visibles = 0;
    for (const QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        const QSize h = item->sizeHint();
        // The gap comes before each visible item but the first: widths of 40, 60 and 50 with a gap
        // of 8 give 166.
        ancho += h.width() + (visibles++ > 0 ? _espacioH : 0);
        alto = qMax(alto, h.height());
    }
    const QMargins m = contentsMargins();
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom());
}

void FlujoLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    acomodar(rect, false);
}

int FlujoLayout::acomodar(const QRect &rect, bool soloMedir) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Linea
    {
        QList<QLayoutItem *> items;
        int ancho = 0;
        int alto = 0;
    };
    // Starts with one line so that last() is valid; it stays empty when no item is visible.
    QList<Linea> lineas(1);
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to the area's width and wraps onto a line of its own.
        const QSize h = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        Linea *linea = &lineas.last();
        const int anchoCon = linea->ancho + (linea->items.isEmpty() ? 0 : _espacioH) + h.width();
        // With a width of 100 and a gap of 8, items of 40 and 50 make 98 and share a line; a third
        // of 30 would make 136 and starts the next. An empty line takes its item without this
        // test, so no blank line arises.
        if (!linea->items.isEmpty() && anchoCon > area.width()) {
            lineas.append(Linea());
            linea = &lineas.last();
        }
        linea->ancho += (linea->items.isEmpty() ? 0 : _espacioH) + h.width();
        linea->alto = qMax(linea->alto, item->hasHeightForWidth() ? item->heightForWidth(h.width())
                                                                  : h.height());
        linea->items.append(item);
    }

    int y = area.y();
    int lineasUsadas = 0;
    for (const Linea &linea : std::as_const(lineas)) {
        if (linea.items.isEmpty())
            continue;
        if (lineasUsadas++ > 0)
            y += _espacioV;
        int x = area.x();
        if (_alineacion & Qt::AlignHCenter)
            x += qMax(0, (area.width() - linea.ancho) / 2);
        else if (_alineacion & Qt::AlignRight)
            x += qMax(0, area.width() - linea.ancho);
        if (!soloMedir) {
            for (QLayoutItem *item : linea.items) {
                // Must be the same bounded size as when the lines were formed, or the items would
                // not match the measured line width.
                const QSize h = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
                const int alto =
                    item->hasHeightForWidth() ? item->heightForWidth(h.width()) : h.height();
                // Centres the item within its line: a height of 20 in a line of 30 starts 5 lower.
                item->setGeometry(
                    QRect(QPoint(x, y + (linea.alto - alto) / 2), QSize(h.width(), alto)));
                x += h.width() + _espacioH;
            }
        }
        // Advances in both modes; the measured height depends on it.
        y += linea.alto;
    }
    const QMargins m = contentsMargins();
    // Two lines of 30 and 20 with a gap of 8 give 58, to which the margins taken off at the start
    // are added back.
    return y - area.y() + m.top() + m.bottom();
}

} // namespace tvx
