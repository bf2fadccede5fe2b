/*
 * Decodes the profit report and its daily breakdown. Totals are taken as sent, not added up from
 * the days. The breakdown must be present, and one unreadable day fails the whole report.
 */
#include "core/models/reporte_utilidad.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

UtilidadDia UtilidadDia::fromJson(const Json &json)
{
    UtilidadDia d;
    d.fecha = leerDia(json, "fecha");
    d.ingresos = leerMonto(json, "ingresos");
    d.utilidad = leerMonto(json, "utilidad");
    d.ventasCount = leerEntero(json, "ventas_count");
    return d;
}

ReporteUtilidad ReporteUtilidad::fromJson(const Json &json)
{
    ReporteUtilidad r;
    r.fechaInicio = leerDia(json, "fecha_inicio");
    r.fechaFin = leerDia(json, "fecha_fin");
    r.ingresosTotales = leerMonto(json, "ingresos_totales");
    r.costoTotal = leerMonto(json, "costo_total");
    r.utilidadBruta = leerMonto(json, "utilidad_bruta");
    // The one amount here that may be missing, null or not a number without failing the report.
    r.margenPct = leerMontoSiHay(json, "margen_pct");
    r.ventasCount = leerEntero(json, "ventas_count");
    r.lineasSinCosto = leerEntero(json, "lineas_sin_costo");
    r.desgloseDiario = leerListaRequerida<UtilidadDia>(json, "desglose_diario");
    return r;
}

} // namespace tvx
