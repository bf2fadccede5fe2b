#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct VentaCreada;
struct VentaLookup;

struct ReciboLinea
{
    QString nombre;
    qint64 cantidad = 0;
    double precioUnitario = 0;
    double importe = 0;
};

struct ReciboPago
{
    QString metodo; // "efectivo", "tarjeta", "transferencia" or whatever the server returns
    double monto = 0;
    std::optional<double> recibido; // cash handed over, when it was recorded
};

// One printable sale ticket. Both document builders read only this, so a ticket can be printed
// for a new sale, a queued one, a past one or a test alike.
struct ReciboData
{
    QString folio;
    QDateTime fecha; // a UTC instant, shown in the active company zone; invalid when unknown
    std::optional<QString> cliente;
    QString atiende = QStringLiteral("—");
    std::optional<QString> nivelPrecio;
    double subtotal = 0;
    double descuento = 0;
    double total = 0;
    double cambio = 0;
    QList<ReciboLinea> lineas;
    QList<ReciboPago> pagos;

    // A sale just created: "Venta #<folio>", or "VTA-" and the start of its id without a folio.
    static ReciboData desdeVentaCreada(const VentaCreada &venta,
                                       const std::optional<QString> &cliente,
                                       const QString &atiende);
    // A past sale, for a reprint: its total stands for the subtotal; no payments are known.
    static ReciboData desdeVentaLookup(const VentaLookup &venta);
};

} // namespace tvx
