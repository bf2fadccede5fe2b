/*
 * Turns a sale, either just created or looked up later, into the one ticket structure that the
 * document builders read. Both conversions copy the values without recalculating anything and keep
 * the order of the lines. What the source lacks stays at the defaults of ReciboData, which the PDF
 * ticket shows as a dash or leaves out.
 */
#include "core/printing/recibo_data.h"

#include "core/models/venta_creada.h"
#include "core/models/venta_lookup.h"

namespace tvx {

ReciboData ReciboData::desdeVentaCreada(const VentaCreada &venta,
                                        const std::optional<QString> &cliente,
                                        const QString &atiende)
{
    ReciboData r;
    // Folio 125 gives "Venta #125"; without a folio, an id starting "3f2a9c10" gives
    // "VTA-3F2A9C10". The QString wrappers give both branches the same type.
    r.folio = venta.folio ? QString(QStringLiteral("Venta #%1").arg(QString::number(*venta.folio)))
                          : QString(QStringLiteral("VTA-") + venta.idVenta.left(8).toUpper());
    r.fecha = venta.fechaVenta;
    r.cliente = cliente;
    r.atiende = atiende;
    r.nivelPrecio = venta.nombreNivelPrecio;
    r.subtotal = venta.subtotal;
    r.descuento = venta.descuentoTotal;
    r.total = venta.total;
    r.cambio = venta.cambioTotal;
    // The values are matched to ReciboLinea by position. Swapping its two double fields would
    // still compile but exchange price and amount on the ticket.
    for (const DetalleVentaCreada &d : venta.detalles)
        r.lineas.append({d.nombreProducto, d.cantidad, d.precioUnitario, d.subtotal});
    for (const PagoCreado &p : venta.pagos)
        r.pagos.append({p.metodoPago, p.monto, p.montoRecibido});
    return r;
}

ReciboData ReciboData::desdeVentaLookup(const VentaLookup &venta)
{
    ReciboData r;
    r.folio = venta.folioDisplay;
    // The invalid date stands for unknown and is printed as a dash.
    r.fecha = venta.fechaVenta.value_or(QDateTime());
    r.cliente = venta.nombreCliente;
    r.atiende = venta.nombreUsuario.value_or(QStringLiteral("—"));
    // With the discount left at 0, subtotal and total agree on the reprint. No payment or change
    // rows appear, because those fields also keep their defaults.
    r.subtotal = venta.total;
    r.total = venta.total;
    for (const DetalleVentaLookup &d : venta.detalles)
        r.lineas.append({d.nombreProducto, d.cantidad, d.precioUnitario, d.subtotal});
    return r;
}

} // namespace tvx
