/*
 * Decodes one row of the dead stock report. Stock, price and idle days have no fallback, while a
 * missing inventory value reads as 0.
 */
#include "core/models/producto_sin_movimiento.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

ProductoSinMovimiento ProductoSinMovimiento::fromJson(const Json &json)
{
    ProductoSinMovimiento p;
    p.idProducto = leerIdTexto(json, "id_producto");
    p.nombre = leerTextoO(json, "nombre", {});
    p.sku = leerTextoOpcional(json, "sku");
    p.marca = leerTextoOpcional(json, "marca");
    p.categoria = leerTextoOpcional(json, "categoria");
    p.stockActual = leerEntero(json, "stock_actual");
    p.precioVenta = leerDecimal(json, "precio_venta");
    p.valorInventario = leerDecimalO(json, "valor_inventario", 0);
    // Missing, null and unreadable dates all give none, so a bad date does not fail the row.
    p.ultimaVenta = leerInstanteOpcional(json, "ultima_venta");
    p.diasSinMovimiento = leerEntero(json, "dias_sin_movimiento");
    return p;
}

} // namespace tvx
