/*
 * Builds a return and its product lines from JSON, with a fallback passed for the texts that must
 * show something. Devolucion::fromJson reads its own fields and has the "detalles" list read as
 * DetalleDevolucion items.
 */
#include "pages/devoluciones/devolucion.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DetalleDevolucion DetalleDevolucion::fromJson(const Json &json)
{
    DetalleDevolucion d;
    d.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    d.cantidad = leerEntero(json, "cantidad");
    d.monto = leerDecimal(json, "monto");
    return d;
}

Devolucion Devolucion::fromJson(const Json &json)
{
    Devolucion d;
    d.folioVenta = leerTextoO(json, "folio_venta", u"—"_s);
    d.nombreUsuario = leerTextoOpcional(json, "nombre_usuario");
    d.folio = leerTextoOpcional(json, "folio");
    d.motivo = leerTextoO(json, "motivo", QString());
    d.montoTotal = leerDecimal(json, "monto_total");
    // The fallback is the same method key that reembolsoPorMetodo uses for cash, so keep the two
    // equal.
    d.metodoReembolso = leerTextoO(json, "metodo_reembolso", u"efectivo"_s);
    d.fecha = leerInstanteOpcional(json, "fecha");
    d.detalles = leerListaOpcional<DetalleDevolucion>(json, "detalles");
    return d;
}

} // namespace tvx
