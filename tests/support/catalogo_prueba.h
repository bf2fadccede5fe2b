// Products, customers and price levels as the server sends them, for the counter's tests and
// renders.
#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace tvx::test {

struct ProductoPrueba
{
    QString id;
    QString nombre;
    std::optional<QString> sku{};
    std::optional<QString> codigoBarras{};
    double precio = 100;
    qint64 stock = 10;
    std::optional<QString> marca{};
    std::optional<QString> categoria{};
};

Json productoJson(const ProductoPrueba &p);
Json clienteJson(const QString &id, const QString &nombre, std::optional<QString> email = {},
                 std::optional<QString> idNivel = {}, std::optional<QString> telefono = {});
Json nivelJson(const QString &id, const QString &nombre, double descuentoPct);

// A product with two fitments and an equivalence, and a kit made of two products.
Json productoConAplicacionesJson(const QString &id);
Json kitJson(const QString &id, const QString &idA, qint64 cantidadA, const QString &idB,
             qint64 cantidadB);
Json proveedorJson(const QString &id, const QString &nombre,
                   std::optional<QString> telefono = {}, std::optional<QString> email = {});
// Three suppliers, one without phone or e-mail.
Json proveedoresTienda();

// A small shop: a few parts with bar codes, SKUs and stocks on both sides of the red badge.
Json catalogoTienda();
Json clientesTienda();
Json nivelesTienda();

} // namespace tvx::test
