#include "pages/compras/catalogo_compras.h"

#include "core/utils/busqueda.h"
#include "core/utils/textos_busqueda.h"

#include <algorithm>
#include <numeric>

namespace tvx {

CatalogoCompras::CatalogoCompras(QList<Producto> productos)
    : _productos(std::move(productos)), _porStock(_productos.size())
{
    std::iota(_porStock.begin(), _porStock.end(), qsizetype(0));
    std::stable_sort(_porStock.begin(), _porStock.end(), [this](qsizetype a, qsizetype b) {
        return _productos.at(a).stockActual < _productos.at(b).stockActual;
    });
    // Built in the order a search walks them: read in the catalogue's order through the stock
    // order, each text was a jump in memory (a keystroke took three times a plain scan).
    _textos = textosBusquedaEnParalelo<qsizetype>(_porStock, [this](const qsizetype &i) {
        return camposBusquedaMostrador(_productos.at(i));
    });
}

QList<qsizetype> CatalogoCompras::buscar(const QString &consulta) const
{
    const ConsultaBusqueda busqueda(consulta);
    if (busqueda.vacia())
        return _porStock;
    QList<qsizetype> posiciones = busqueda.coincidencias(_textos);
    for (qsizetype &posicion : posiciones)
        posicion = _porStock.at(posicion);
    return posiciones;
}

} // namespace tvx
