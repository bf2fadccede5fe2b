// The catalogue as the purchase screens search it: each product's search text is built once per
// load, and a search keeps the matching products ordered by stock, lowest first (the catalogue's
// order among equal stocks). Copies share the lists.
#pragma once

#include "core/models/producto.h"

#include <QList>
#include <QString>

namespace tvx {

class CatalogoCompras
{
public:
    CatalogoCompras() = default;
    explicit CatalogoCompras(QList<Producto> productos);

    const QList<Producto> &productos() const { return _productos; }
    bool vacio() const { return _productos.isEmpty(); }

    // Positions in productos() of the matches, lowest stock first; an empty query keeps all.
    QList<qsizetype> buscar(const QString &consulta) const;

private:
    QList<Producto> _productos;
    // Every position, lowest stock first: a search keeps this order without sorting.
    QList<qsizetype> _porStock;
    QList<QString> _textos; // lined up with _porStock
};

} // namespace tvx
