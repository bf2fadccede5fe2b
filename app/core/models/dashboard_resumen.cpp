/*
 * Builds the day's summary from one JSON object, key by key, with no arithmetic of its own. Both
 * lists are read as required, whereas the change against yesterday may be absent and then stays
 * none, not 0.
 */
#include "core/models/dashboard_resumen.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

DashboardResumen DashboardResumen::fromJson(const Json &json)
{
    DashboardResumen r;
    r.ventasHoy = leerEntero(json, "ventas_hoy");
    r.ingresosHoy = leerMonto(json, "ingresos_hoy");
    r.utilidadHoy = leerMonto(json, "utilidad_hoy");
    r.lineasSinCostoHoy = leerEntero(json, "lineas_sin_costo_hoy");
    r.variacionIngresosPct = leerMontoSiHay(json, "variacion_ingresos_pct");
    r.desgloseMetodoPagoHoy = leerListaRequerida<DesglosePago>(json, "desglose_metodo_pago_hoy");
    r.topProductosSemana = leerListaRequerida<ProductoTop>(json, "top_productos_semana");
    return r;
}

} // namespace tvx
