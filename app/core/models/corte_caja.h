// The cash cut of one day as the reports read it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvx {

// One row of a day's money: a payment method's share of the sales, or what went back
// ("Reembolsos en efectivo", a negative amount) or came in on accounts ("Abonos en efectivo").
struct DesglosePago
{
    QString metodoPago; // the code as sent: "efectivo", "tarjeta", "transferencia" or another
    double monto = 0;
    qint64 cantidad = 0;
    // What `cantidad` counts: "venta" (also when not sent), "abono", "reembolso" or
    // "nota_credito".
    QString tipo;

    static DesglosePago fromJson(const Json &json);
    // "3 venta(s)", "1 abono(s)", "2 reembolso(s)", "1 nota(s) de crédito".
    QString textoCantidad() const;
};

// One product line of a sale in the cut.
struct ProductoVendidoResumen
{
    QString nombreProducto;
    double cantidad = 0; // may be fractional

    static ProductoVendidoResumen fromJson(const Json &json);
};

struct VentaResumenCorte
{
    QString folioDisplay;
    QDateTime hora; // UTC instant
    std::optional<QString> nombreCliente; // none for a counter sale
    QString nombreUsuario;
    double total = 0;
    QString estado;
    QStringList metodosPago; // codes as sent
    QList<ProductoVendidoResumen> productos;

    static VentaResumenCorte fromJson(const Json &json);
    // What became of the sale by the end of the cut's day, when it was not kept:
    // "Devuelta por completo" or "Cancelada"; empty otherwise.
    QString notaDeEstado() const;
};

struct CorteCaja
{
    QDate fecha;
    qint64 ventasCount = 0;
    double ingresosTotal = 0;
    double efectivoEsperado = 0;
    QList<DesglosePago> desgloseMetodoPago;
    QList<VentaResumenCorte> ventas;

    static CorteCaja fromJson(const Json &json);
};

} // namespace tvx
