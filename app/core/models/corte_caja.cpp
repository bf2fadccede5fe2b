/*
 * Reads a day's cash cut from JSON, from the totals down to the products of each sale, and words
 * two of its codes for people. CorteCaja::fromJson has the list readers build each DesglosePago
 * and VentaResumenCorte, and a sale builds its products the same way.
 */
#include "core/models/corte_caja.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DesglosePago DesglosePago::fromJson(const Json &json)
{
    DesglosePago d;
    d.metodoPago = leerTextoO(json, "metodo_pago", QString());
    d.monto = leerMonto(json, "monto");
    d.cantidad = leerEntero(json, "cantidad");
    d.tipo = leerTextoO(json, "tipo", u"venta"_s);
    return d;
}

// Starts from sales and changes the unit only for the three other known kinds, so an unknown tipo
// also reads as "venta(s)".
QString DesglosePago::textoCantidad() const
{
    QString unidad = u" venta(s)"_s;
    if (tipo == u"abono"_s)
        unidad = u" abono(s)"_s;
    else if (tipo == u"reembolso"_s)
        unidad = u" reembolso(s)"_s;
    else if (tipo == u"nota_credito"_s)
        unidad = u" nota(s) de crédito"_s;
    return formatearEntero(cantidad) + unidad;
}

ProductoVendidoResumen ProductoVendidoResumen::fromJson(const Json &json)
{
    ProductoVendidoResumen p;
    p.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    // Read like an amount, not as an integer, because a quantity such as 1.5 is valid.
    p.cantidad = leerMonto(json, "cantidad");
    return p;
}

VentaResumenCorte VentaResumenCorte::fromJson(const Json &json)
{
    VentaResumenCorte v;
    v.folioDisplay = leerTextoO(json, "folio_display", u"—"_s);
    v.hora = leerInstante(json, "hora");
    v.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    v.nombreUsuario = leerTextoO(json, "nombre_usuario", u"—"_s);
    v.total = leerMonto(json, "total");
    v.estado = leerTextoO(json, "estado", u"completada"_s);
    // The payment methods are a required key, while the products may be left out; the report then
    // shows "Sin detalle".
    v.metodosPago = leerListaTexto(requerido(json, "metodos_pago"), "metodos_pago");
    v.productos = leerListaOpcional<ProductoVendidoResumen>(json, "productos");
    return v;
}

// Compares the code exactly as sent; "completada", also the substitute for a missing state, gives
// no note.
QString VentaResumenCorte::notaDeEstado() const
{
    if (estado == u"devuelta"_s)
        return u"Devuelta por completo"_s;
    if (estado == u"cancelada"_s)
        return u"Cancelada"_s;
    return {};
}

CorteCaja CorteCaja::fromJson(const Json &json)
{
    CorteCaja c;
    c.fecha = leerDia(json, "fecha");
    c.ventasCount = leerEntero(json, "ventas_count");
    c.ingresosTotal = leerMonto(json, "ingresos_total");
    c.efectivoEsperado = leerMonto(json, "efectivo_esperado");
    c.desgloseMetodoPago = leerListaRequerida<DesglosePago>(json, "desglose_metodo_pago");
    c.ventas = leerListaRequerida<VentaResumenCorte>(json, "ventas");
    return c;
}

} // namespace tvx
