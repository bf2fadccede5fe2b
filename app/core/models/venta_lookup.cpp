/*
 * Reads a past sale with its lines and payments, and answers whether anything in it can still be
 * returned. A sale qualifies when it is not cancelled and at least one line has units left, a test
 * each line makes from its own quantities.
 */
#include "core/models/venta_lookup.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DetalleVentaLookup DetalleVentaLookup::fromJson(const Json &json)
{
    DetalleVentaLookup d;
    d.idDetalle = leerTexto(json, "id_detalle");
    d.idProducto = leerTexto(json, "id_producto");
    d.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    d.cantidad = leerEntero(json, "cantidad");
    d.precioUnitario = leerDecimal(json, "precio_unitario");
    d.subtotal = leerDecimal(json, "subtotal");
    d.requiereCasco = leerBandera(json, "requiere_casco");
    d.montoCasco = leerDecimalO(json, "monto_casco", 0);
    d.yaTieneCasco = leerBandera(json, "ya_tiene_casco");
    d.cantidadDevuelta = leerEnteroTolerante(json, "cantidad_devuelta", 0);
    return d;
}

VentaLookup VentaLookup::fromJson(const Json &json)
{
    VentaLookup v;
    v.idVenta = leerTexto(json, "id_venta");
    v.folioDisplay = leerTextoO(json, "folio_display", u"—"_s);
    v.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    v.nombreUsuario = leerTextoOpcional(json, "nombre_usuario");
    v.total = leerDecimal(json, "total");
    v.estado = leerTextoO(json, "estado", u"completada"_s);
    v.fechaVenta = leerInstanteOpcional(json, "fecha_venta");
    v.detalles = leerListaOpcional<DetalleVentaLookup>(json, "detalles");
    v.descuentoTotal = leerDecimalTolerante(json, "descuento_total");
    // An empty id is treated like a missing one, so idCuentaCobrar, when set, holds some text.
    if (const Json *cuenta = opcional(json, "id_cuenta_cobrar"))
        if (const std::optional<QString> id = formaTexto(*cuenta); id && !id->isEmpty())
            v.idCuentaCobrar = id;
    // Anything but an array leaves pagos empty, and a bad entry is skipped without failing the
    // sale. The payments kept may therefore add up to less than those sent.
    if (const Json *pagos = opcional(json, "pagos"); pagos && pagos->is_array())
        for (const Json &pago : *pagos) {
            if (!pago.is_object())
                continue;
            const std::optional<double> monto = leerDecimalTolerante(pago, "monto");
            const Json *metodo = opcional(pago, "metodo_pago");
            // Amount and method are both needed, or the payment is dropped whole. is_string()
            // guards get<std::string>(), which throws on other types.
            if (monto && metodo && metodo->is_string())
                v.pagos.append({deStd(metodo->get<std::string>()), *monto});
        }
    return v;
}

bool VentaLookup::estaCancelada() const
{
    return estado == u"cancelada"_s;
}

bool VentaLookup::tieneAlgoDisponibleParaDevolver() const
{
    // A line of 3 with 1 returned has 2 left and is enough; with 3 returned it has none. A sale
    // without lines gives false.
    return !estaCancelada() &&
           std::any_of(detalles.cbegin(), detalles.cend(),
                       [](const DetalleVentaLookup &d) { return d.puedeDevolverse(); });
}

} // namespace tvx
