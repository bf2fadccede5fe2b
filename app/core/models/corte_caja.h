// The cash cut of one day as the reports read it.
#pragma once

#include "core/utils/json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvx {

// One payment method's share of the sales.
struct DesglosePago
{
    QString metodoPago; // the code as sent: "efectivo", "tarjeta", "transferencia" or another
    double monto = 0;
    qint64 cantidad = 0;

    static DesglosePago fromJson(const Json &json);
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
