#include "core/widgets/responsive_card_grid.h"

#include <cmath>

namespace tvx {

ResponsiveCardGrid::ResponsiveCardGrid(const QList<QWidget *> &tarjetas, int anchoMinimo,
                                       int espacio, QWidget *padre)
    : QWidget(padre)
{
    auto *cuadricula = new CuadriculaLayout(anchoMinimo, espacio, this);
    for (QWidget *tarjeta : tarjetas)
        cuadricula->addWidget(tarjeta);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

int ResponsiveCardGrid::columnasPara(int ancho, int anchoMinimo)
{
    if (anchoMinimo <= 0)
        return 1;
    return qMax(1, ancho / anchoMinimo);
}

double ResponsiveCardGrid::anchoTarjetaPara(int ancho, int anchoMinimo, int espacio)
{
    const int columnas = columnasPara(ancho, anchoMinimo);
    return (ancho - (columnas - 1) * espacio) / static_cast<double>(columnas);
}

CuadriculaLayout::CuadriculaLayout(int anchoMinimo, int espacio, QWidget *padre)
    : QLayout(padre), _anchoMinimo(anchoMinimo), _espacio(espacio)
{
    setContentsMargins(0, 0, 0, 0);
}

CuadriculaLayout::~CuadriculaLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void CuadriculaLayout::addItem(QLayoutItem *item)
{
    _items.append(item);
}

QLayoutItem *CuadriculaLayout::itemAt(int indice) const
{
    return indice >= 0 && indice < _items.size() ? _items.at(indice) : nullptr;
}

QLayoutItem *CuadriculaLayout::takeAt(int indice)
{
    return indice >= 0 && indice < _items.size() ? _items.takeAt(indice) : nullptr;
}

int CuadriculaLayout::heightForWidth(int ancho) const
{
    return acomodar(QRect(0, 0, ancho, 0), true);
}

QSize CuadriculaLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize CuadriculaLayout::sizeHint() const
{
    // The height at the width the grid was given: its cards answer that from their caches,
    // where any other width makes every card wrap its texts again.
    const int ancho = _anchoDado > 0 ? _anchoDado : qMax(_anchoMinimo, 1);
    return QSize(ancho, heightForWidth(ancho));
}

void CuadriculaLayout::establecerAnchoMinimo(int anchoMinimo)
{
    if (anchoMinimo == _anchoMinimo)
        return;
    _anchoMinimo = anchoMinimo;
    invalidate();
}

void CuadriculaLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    _anchoDado = rect.width();
    acomodar(rect, false);
}

namespace {

// A card that may grow takes its cell as it is. The layout item would first bound the cell by
// the card's maximum, which it works out from the size hint: measuring every card at its
// natural width, wrapping its texts, on every pass.
void colocar(QLayoutItem *item, const QRect &celda)
{
    QWidget *tarjeta = item->widget();
    const QSizePolicy politica = tarjeta ? tarjeta->sizePolicy() : QSizePolicy();
    const bool crece = (politica.horizontalPolicy() & QSizePolicy::GrowFlag) &&
                       (politica.verticalPolicy() & QSizePolicy::GrowFlag) &&
                       item->alignment() == Qt::Alignment();
    if (!crece) {
        item->setGeometry(celda);
        return;
    }
    tarjeta->setGeometry(QRect(celda.topLeft(), celda.size().boundedTo(tarjeta->maximumSize())));
}

} // namespace

int CuadriculaLayout::acomodar(const QRect &rect, bool soloMedir) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int columnas = ResponsiveCardGrid::columnasPara(area.width(), _anchoMinimo);
    const double anchoTarjeta =
        ResponsiveCardGrid::anchoTarjetaPara(area.width(), _anchoMinimo, _espacio);

    int y = area.y();
    int columna = 0;
    int altoFila = 0;
    int filas = 0;
    for (QLayoutItem *item : _items) {
        if (item->isEmpty())
            continue;
        if (columna == 0 && filas++ > 0)
            y += _espacio;
        // Whole pixels from the exact edges, so rounding never widens a row.
        const int x0 =
            area.x() + static_cast<int>(std::lround(columna * (anchoTarjeta + _espacio)));
        const int x1 =
            area.x() +
            static_cast<int>(std::lround(columna * (anchoTarjeta + _espacio) + anchoTarjeta));
        const int ancho = qMax(0, x1 - x0);
        const int alto =
            item->hasHeightForWidth() ? item->heightForWidth(ancho) : item->sizeHint().height();
        if (!soloMedir)
            colocar(item, QRect(x0, y, ancho, alto));
        altoFila = qMax(altoFila, alto);
        if (++columna == columnas) {
            y += altoFila;
            columna = 0;
            altoFila = 0;
        }
    }
    y += altoFila;
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}

} // namespace tvx
