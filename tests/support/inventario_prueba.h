// Stock alerts, dead stock and movements as the server sends them.
#pragma once

#include "core/utils/json.h"

#include <QString>

namespace tvx::test {

// nivel: "sin_stock", "critico" or "bajo".
Json alertaJson(const QString &idProducto, const QString &nombre, qint64 stock, qint64 stockMinimo,
                const QString &nivel);
// An answer of the alerts request whose summary counts the given alerts by level.
Json alertasJson(const Json &alertas);
Json sinMovimientoJson(const QString &idProducto, const QString &nombre, qint64 stock, qint64 dias,
                       const Json &ultimaVenta = "2024-01-15T18:20:00Z");
Json movimientoJson(const QString &idMovimiento, const QString &idProducto, const QString &tipo,
                    qint64 cantidad, const Json &fecha = "2024-05-01T16:00:00Z");

} // namespace tvx::test
