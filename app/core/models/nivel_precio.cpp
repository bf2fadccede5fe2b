/*
 * Decodes a price level: a missing name reads as empty text, while id and discount have no
 * fallback.
 */
#include "core/models/nivel_precio.h"

#include "core/utils/json.h"

namespace tvx {

NivelPrecio NivelPrecio::fromJson(const Json &json)
{
    NivelPrecio n;
    n.idNivel = leerTexto(json, "id_nivel");
    n.nombre = leerTextoO(json, "nombre", {});
    n.descuentoPct = leerDecimal(json, "descuento_pct");
    return n;
}

} // namespace tvx
