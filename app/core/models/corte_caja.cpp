#include "core/models/corte_caja.h"

#include "core/models/lectura_modelos.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DesglosePago DesglosePago::fromJson(const Json &json)
{
    DesglosePago d;
    d.metodoPago = leerTextoO(json, "metodo_pago", QString());
    d.monto = leerMonto(json, "monto");
    d.cantidad = leerEntero(json, "cantidad");
    return d;
}

ProductoVendidoResumen ProductoVendidoResumen::fromJson(const Json &json)
{
    ProductoVendidoResumen p;
    p.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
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
    v.metodosPago = leerListaTexto(requerido(json, "metodos_pago"), "metodos_pago");
    v.productos = leerListaOpcional<ProductoVendidoResumen>(json, "productos");
    return v;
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
