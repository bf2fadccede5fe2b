// A registered return as the server reports it, and its returned lines.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct DetalleDevolucion
{
    QString nombreProducto;
    qint64 cantidad = 0;
    double monto = 0;

    static DetalleDevolucion fromJson(const Json &json);
};

struct Devolucion
{
    QString folioVenta;
    std::optional<QString> nombreUsuario;
    std::optional<QString> folio;
    QString motivo;
    double montoTotal = 0;
    QString metodoReembolso; // "efectivo", "tarjeta", "transferencia", "nota_credito" or as sent
    // None when the server sent no readable date: it shows "—", never the moment of reading.
    std::optional<QDateTime> fecha;
    QList<DetalleDevolucion> detalles;

    static Devolucion fromJson(const Json &json);
};

} // namespace tvx
