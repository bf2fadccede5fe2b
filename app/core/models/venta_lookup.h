// A past sale as the screens that look sales up read it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct DetalleVentaLookup
{
    QString idDetalle;
    QString idProducto;
    QString nombreProducto;
    qint64 cantidad = 0;
    double precioUnitario = 0;
    double subtotal = 0;
    // The core charge of the line: a used part the customer owes back.
    bool requiereCasco = false;
    double montoCasco = 0;
    bool yaTieneCasco = false;
    qint64 cantidadDevuelta = 0;

    static DetalleVentaLookup fromJson(const Json &json);
    bool puedeDevolverse() const { return cantidad - cantidadDevuelta > 0; }
};

// One payment of a looked-up sale, as far as a refund needs it.
struct PagoVentaLookup
{
    QString metodoPago;
    double monto = 0;
};

struct VentaLookup
{
    QString idVenta;
    QString folioDisplay;
    std::optional<QString> nombreCliente;
    std::optional<QString> nombreUsuario;
    double total = 0;
    QString estado; // "completada" or "cancelada"
    // None when the server sent no readable date: screens and tickets show "—".
    std::optional<QDateTime> fechaVenta;
    QList<DetalleVentaLookup> detalles;
    // What a refund is worked out from, when the server sends it; read leniently, since the
    // screens that only list sales do without: the whole-sale discount, the receivable a credit
    // sale opened and the sale's payments (unreadable ones left out).
    std::optional<double> descuentoTotal;
    std::optional<QString> idCuentaCobrar;
    QList<PagoVentaLookup> pagos;

    static VentaLookup fromJson(const Json &json);
    bool estaCancelada() const;
    bool tieneAlgoDisponibleParaDevolver() const;
};

} // namespace tvx
