// A sale as the server returns it after creating or cancelling it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct DetalleVentaCreada
{
    QString nombreProducto;
    qint64 cantidad = 0;
    double precioUnitario = 0;
    double subtotal = 0;

    static DetalleVentaCreada fromJson(const Json &json);
};

struct PagoCreado
{
    QString metodoPago;
    double monto = 0;
    std::optional<double> montoRecibido;
    std::optional<double> cambio;

    static PagoCreado fromJson(const Json &json);
};

struct VentaCreada
{
    QString idVenta;
    std::optional<QString> nombreNivelPrecio;
    std::optional<qint64> folio;
    double subtotal = 0;
    double descuentoTotal = 0;
    double total = 0;
    double cambioTotal = 0; // the change handed back
    QDateTime fechaVenta;
    QList<DetalleVentaCreada> detalles;
    QList<PagoCreado> pagos;
    std::optional<QString> idCuentaCobrar; // opened by a credit sale
    double montoACredito = 0;

    static VentaCreada fromJson(const Json &json);
};

} // namespace tvx
