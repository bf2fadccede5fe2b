#include "pages/compras/catalogo_compras.h"

#include "core/utils/busqueda.h"
#include "core/utils/textos_busqueda.h"

#include <algorithm>
#include <numeric>

namespace tvx {

CatalogoCompras::CatalogoCompras(QList<Producto> productos)
    : _productos(std::move(productos)),
      _textos(textosBusquedaEnParalelo<Producto>(_productos, &camposBusquedaMostrador))
{}

QList<qsizetype> CatalogoCompras::buscar(const QString &consulta) const
{
    const ConsultaBusqueda busqueda(consulta);
    QList<qsizetype> indices;
    if (busqueda.vacia()) {
        indices.resize(_productos.size());
        std::iota(indices.begin(), indices.end(), qsizetype(0));
    } else {
        for (qsizetype i = 0; i < _textos.size(); ++i)
            if (busqueda.coincide(_textos.at(i)))
                indices.append(i);
    }
    std::stable_sort(indices.begin(), indices.end(), [this](qsizetype a, qsizetype b) {
        return _productos.at(a).stockActual < _productos.at(b).stockActual;
    });
    return indices;
}

} // namespace tvx
