// A product without sales in the period asked for (dead stock).
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

struct ProductoSinMovimiento
{
    QString idProducto;
    QString nombre;
    std::optional<QString> sku;
    std::optional<QString> marca;
    std::optional<QString> categoria;
    qint64 stockActual = 0;
    double precioVenta = 0;
    double valorInventario = 0;           // money tied up in its stock, as the server computes it
    std::optional<QDateTime> ultimaVenta; // none: never sold
    qint64 diasSinMovimiento = 0;

    static ProductoSinMovimiento fromJson(const Json &json);
};

} // namespace tvx
