#include "core/widgets/columna_por_tandas.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvx {

namespace {
// How near the end, in pixels, the next batch is built: before the person gets there.
constexpr int kAntesDelFinal = 800;
} // namespace

ColumnaPorTandas::ColumnaPorTandas(QAbstractScrollArea *area, int tanda, QObject *padre)
    : QObject(padre), _area(area), _tanda(std::max(1, tanda))
{
    QScrollBar *barra = area->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &ColumnaPorTandas::_alDesplazar);
    connect(barra, &QScrollBar::rangeChanged, this, &ColumnaPorTandas::_alDesplazar);
}

void ColumnaPorTandas::mostrar(QVBoxLayout *columna, qsizetype cantidad, Crear crear)
{
    _columna = columna;
    _cantidad = std::max<qsizetype>(0, cantidad);
    _construidas = 0;
    _crear = std::move(crear);
    construirTanda();
}

void ColumnaPorTandas::detener()
{
    _columna = nullptr;
    _cantidad = 0;
    _construidas = 0;
    _crear = nullptr;
}

void ColumnaPorTandas::construirTanda()
{
    if (!_columna || !_crear)
        return;
    const qsizetype hasta = std::min<qsizetype>(_cantidad, _construidas + _tanda);
    for (; _construidas < hasta; ++_construidas)
        _columna->addWidget(_crear(_construidas));
}

void ColumnaPorTandas::_alDesplazar()
{
    if (!_area || _construidas >= _cantidad)
        return;
    const QScrollBar *barra = _area->verticalScrollBar();
    if (barra->value() >= barra->maximum() - kAntesDelFinal)
        construirTanda();
}

} // namespace tvx
