// One line of the stock movement log.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

struct MovimientoInventario
{
    QString idMovimiento;
    QString idProducto;
    QString productoNombre;
    QString idUsuario;
    QString usuarioNombre;
    QString tipo;        // "entrada", "salida" or "ajuste"
    qint64 cantidad = 0; // signed as the server gives it
    std::optional<double> precioUnitario;
    std::optional<double> total;
    std::optional<QString> referencia;    // the document behind the movement
    std::optional<QString> observaciones; // the reason or notes
    QDateTime fechaMovimiento;

    static MovimientoInventario fromJson(const Json &json);
};

} // namespace tvx
