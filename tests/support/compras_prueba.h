// Purchases and purchase orders as the server sends them.
#pragma once

#include "core/utils/json.h"

#include <QString>

namespace tvx::test {

// A line; cantidadRecibida is left out when negative.
Json detalleCompraJson(const QString &idDetalle, const QString &idProducto, const QString &nombre,
                       qint64 cantidad, double costo, qint64 cantidadRecibida = -1);
// A purchase whose totals add up its lines; estado "recibida" for a direct purchase.
Json compraJson(const QString &id, const QString &estado, const Json &detalles,
                const Json &fecha = "2024-05-01T10:30:00Z");

} // namespace tvx::test
