/*
 * Decodes one line of the stock log. Missing ids read as the text "null" and missing names or type
 * as empty text, while quantity and date have no fallback.
 */
#include "core/models/movimiento_inventario.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

MovimientoInventario MovimientoInventario::fromJson(const Json &json)
{
    MovimientoInventario m;
    m.idMovimiento = leerIdTexto(json, "id_movimiento");
    m.idProducto = leerIdTexto(json, "id_producto");
    m.productoNombre = leerTextoO(json, "producto_nombre", {});
    m.idUsuario = leerIdTexto(json, "id_usuario");
    m.usuarioNombre = leerTextoO(json, "usuario_nombre", {});
    m.tipo = leerTextoO(json, "tipo", {});
    m.cantidad = leerEntero(json, "cantidad");
    m.precioUnitario = leerDecimalOpcional(json, "precio_unitario");
    m.total = leerDecimalOpcional(json, "total");
    m.referencia = leerTextoOpcional(json, "referencia");
    m.observaciones = leerTextoOpcional(json, "observaciones");
    // Throws on a missing or unreadable date instead of taking the current time, which would put
    // the movement at a false moment in the log.
    m.fechaMovimiento = leerInstante(json, "fecha_movimiento");
    return m;
}

} // namespace tvx
