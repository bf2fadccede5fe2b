// A large catalog for the benchmarks of the pages that search it: 20,000 auto parts, each with
// three vehicle fitments.
#pragma once

#include "core/models/producto.h"

#include <QList>
#include <QStringList>

namespace tvx::bench {

inline QList<Producto> catalogo(int n)
{
    using namespace Qt::StringLiterals;
    const QStringList marcas{u"NGK"_s, u"Bosch"_s, u"Denso"_s, u"Gonher"_s, u"Monroe"_s};
    const QStringList piezas{u"Bujía de iridio"_s, u"Filtro de aceite"_s, u"Balata delantera"_s,
                             u"Amortiguador trasero"_s, u"Banda de distribución"_s};
    const QStringList autos{u"Nissan"_s, u"Chevrolet"_s, u"Volkswagen"_s, u"Ford"_s};
    const QStringList modelos{u"Versa"_s, u"Aveo"_s, u"Jetta"_s, u"Fiesta"_s, u"Tsuru"_s};
    QList<Producto> productos;
    productos.reserve(n);
    for (int i = 0; i < n; ++i) {
        Producto p;
        p.idProducto = QString::number(i + 1);
        p.nombre = piezas[i % piezas.size()] + u" modelo %1"_s.arg(i);
        p.sku = u"SKU-%1"_s.arg(i, 6, 10, QLatin1Char('0'));
        p.numeroParteOem = u"OEM%1"_s.arg(i * 7);
        p.marca = marcas[(i / 5) % marcas.size()];
        p.categoria = u"Categoría %1"_s.arg(i % 12);
        p.precioVenta = 50 + (i % 900);
        p.stockActual = i % 40;
        // Fitments follow the group of five, not the part, so every kind of part fits every
        // make and year somewhere in the list (a vehicle filter plus a part name finds pages).
        const int grupo = i / piezas.size();
        for (int j = 0; j < 3; ++j) {
            CompatibilidadVehiculo c;
            c.marca = autos[(grupo + j) % autos.size()];
            c.modelo = modelos[(grupo * 3 + j) % modelos.size()];
            c.anioDesde = 2000 + (grupo * 7 + j * 5) % 20;
            c.anioHasta = c.anioDesde + 4;
            p.compatibilidades.append(c);
        }
        productos.append(p);
    }
    return productos;
}

} // namespace tvx::bench
