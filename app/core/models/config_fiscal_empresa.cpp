/*
 * Reads the company's fiscal settings from JSON into a plain struct, with substitutes for some of
 * the fields that are not sent.
 */
#include "core/models/config_fiscal_empresa.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ConfigFiscalEmpresa ConfigFiscalEmpresa::fromJson(const Json &json)
{
    ConfigFiscalEmpresa c;
    c.rfc = leerTextoOpcional(json, "rfc");
    c.razonSocial = leerTextoOpcional(json, "razon_social");
    c.telefono = leerTextoOpcional(json, "telefono");
    c.regimenFiscal = leerTextoOpcional(json, "regimen_fiscal");
    // The rate is read without a substitute, unlike the folio, which is given 0 to fall back on.
    c.tasaIvaDefault = leerDecimal(json, "tasa_iva_default");
    // When not sent, the provider is "mock"; likewise the series is "A" and the time zone
    // kZonaPorDefecto.
    c.pacProvider = leerTextoO(json, "pac_provider", u"mock"_s);
    c.pacTieneApiKey = leerBandera(json, "pac_tiene_api_key");
    c.pacModoPruebas = leerBandera(json, "pac_modo_pruebas");
    c.serieFactura = leerTextoO(json, "serie_factura", u"A"_s);
    c.folioFacturaActual = leerEnteroTolerante(json, "folio_factura_actual", 0);
    c.datosCompletos = leerBandera(json, "datos_completos");
    c.zonaHoraria = leerTextoO(json, "zona_horaria", kZonaPorDefecto);
    c.codigoPostal = leerTextoOpcional(json, "codigo_postal");
    return c;
}

} // namespace tvx
