/*
 * Builds a customer from JSON, one key per field, and tells whether the tax data needed is there.
 * Contact and tax fields are optional, so an absent one stays apart from an empty one.
 */
#include "core/models/cliente.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

Cliente Cliente::fromJson(const Json &json)
{
    Cliente c;
    c.idCliente = leerTexto(json, "id_cliente");
    c.nombre = leerCadenaEstrictaO(json, "nombre");
    c.telefono = leerTextoOpcional(json, "telefono");
    c.email = leerTextoOpcional(json, "email");
    c.direccion = leerTextoOpcional(json, "direccion");
    c.ciudad = leerTextoOpcional(json, "ciudad");
    c.estado = leerTextoOpcional(json, "estado");
    c.codigoPostal = leerTextoOpcional(json, "codigo_postal");
    c.idNivelPrecio = leerTextoOpcional(json, "id_nivel_precio");
    c.rfc = leerTextoOpcional(json, "rfc");
    c.razonSocial = leerTextoOpcional(json, "razon_social");
    c.regimenFiscal = leerTextoOpcional(json, "regimen_fiscal");
    c.usoCfdiDefault = leerTextoOpcional(json, "uso_cfdi_default");
    c.datosInformadosEn = leerInstanteOpcional(json, "datos_informados_en");
    return c;
}

bool Cliente::datosFiscalesCompletos() const
{
    // An empty text counts as missing, just like no value at all.
    auto presente = [](const std::optional<QString> &t) { return t && !t->isEmpty(); };
    // Only these three decide; usoCfdiDefault and codigoPostal may be missing and the data still
    // counts as complete.
    return presente(rfc) && presente(razonSocial) && presente(regimenFiscal);
}

} // namespace tvx
