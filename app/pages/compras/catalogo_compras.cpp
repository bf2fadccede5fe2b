#include "pages/compras/catalogo_compras.h"

#include "core/utils/busqueda.h"
#include "core/utils/textos_busqueda.h"

#include <algorithm>
#include <numeric>

namespace tvx {

CatalogoCompras::CatalogoCompras(QList<Producto> productos)
    : _productos(std::move(productos)),
      _textos(textosBusquedaEnParalelo<Producto>(_productos, &camposBusquedaMostrador)),
      _porStock(_productos.size())
{
    std::iota(_porStock.begin(), _porStock.end(), qsizetype(0));
    std::stable_sort(_porStock.begin(), _porStock.end(), [this](qsizetype a, qsizetype b) {
        return _productos.at(a).stockActual < _productos.at(b).stockActual;
    });
}

QList<qsizetype> CatalogoCompras::buscar(const QString &consulta) const
{
    const ConsultaBusqueda busqueda(consulta);
    return busqueda.vacia() ? _porStock : busqueda.coincidencias(_textos, _porStock);
}

} // namespace tvx
