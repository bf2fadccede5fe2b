/*
 * Reads one sale awaiting a stock check; the folio and user name are given a dash as fallback,
 * while the customer's name stays optional.
 */
#include "core/models/venta_por_revisar.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

VentaPorRevisar VentaPorRevisar::fromJson(const Json &json)
{
    VentaPorRevisar v;
    v.folioDisplay = leerTextoO(json, "folio_display", u"—"_s);
    v.fechaVenta = leerInstante(json, "fecha_venta");
    v.nombreCliente = leerTextoOpcional(json, "nombre_cliente");
    v.nombreUsuario = leerTextoO(json, "nombre_usuario", u"—"_s);
    v.total = leerMonto(json, "total");
    return v;
}

} // namespace tvx
