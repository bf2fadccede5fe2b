/*
 * Decodes one best seller, showing a dash when the product's name is missing.
 */
#include "core/models/producto_top.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ProductoTop ProductoTop::fromJson(const Json &json)
{
    ProductoTop p;
    p.nombreProducto = leerTextoO(json, "nombre_producto", u"—"_s);
    p.sku = leerTextoOpcional(json, "sku");
    // A SKU of spaces alone counts as none; any other is kept as sent, since the trimmed text
    // serves only for the test.
    if (p.sku && p.sku->trimmed().isEmpty())
        p.sku.reset();
    p.cantidadVendida = leerEntero(json, "cantidad_vendida");
    p.ingresos = leerMonto(json, "ingresos");
    return p;
}

} // namespace tvx
