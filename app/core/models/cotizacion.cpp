/*
 * Reads a quote and its lines from JSON and tells whether it has expired. Two values are read only
 * to check their type and then dropped, so those calls matter although their results go unused.
 */
#include "core/models/cotizacion.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DetalleCotizacionItem DetalleCotizacionItem::fromJson(const Json &json)
{
    DetalleCotizacionItem d;
    d.idDetalleCot = leerTexto(json, "id_detalle_cot");
    d.nombreProducto = leerTextoO(json, "nombre_producto", {});
    d.cantidad = leerEntero(json, "cantidad");
    d.precioUnitario = leerDecimal(json, "precio_unitario");
    d.subtotal = leerDecimal(json, "subtotal");
    // Nothing sold yet when not sent, whereas the quoted quantity has no substitute.
    d.cantidadVendida = leerEnteroO(json, "cantidad_vendida", 0);
    leerDecimalOpcional(json, "descuento_pct"); // not kept, but must be a number
    return d;
}

Cotizacion Cotizacion::fromJson(const Json &json)
{
    Cotizacion c;
    c.idCotizacion = leerTexto(json, "id_cotizacion");
    c.idCliente = leerTextoOpcional(json, "id_cliente");
    c.folio = leerTextoOpcional(json, "folio");
    c.estado = leerTextoO(json, "estado", u"abierta"_s);
    c.subtotal = leerDecimalO(json, "subtotal", 0);
    c.descuento = leerDecimalO(json, "descuento", 0);
    c.total = leerDecimalO(json, "total", 0);
    c.notas = leerTextoOpcional(json, "notas");
    c.fechaCotizacion = leerInstante(json, "fecha_cotizacion");
    c.fechaVencimiento = leerInstanteOpcional(json, "fecha_vencimiento");
    c.detalles = leerListaOpcional<DetalleCotizacionItem>(json, "detalles");
    leerEnteroOpcional(json, "vigencia_horas"); // not kept, but must be an integer
    return c;
}

// A quote without an expiry date never expires, and neither does one already sold or cancelled,
// whatever its date. The comparison is strict: expiring at 10:00:00, it is still good at that
// instant and expired just after.
bool Cotizacion::estaVencida(const QDateTime &ahora) const
{
    if (!fechaVencimiento || estado == u"vendida"_s || estado == u"cancelada"_s)
        return false;
    return ahora > *fechaVencimiento;
}

} // namespace tvx
