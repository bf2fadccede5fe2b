/*
 * Decodes a supplier: the id has no fallback, and contact data that is not sent stays absent.
 */
#include "core/models/proveedor.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

Proveedor Proveedor::fromJson(const Json &json)
{
    Proveedor p;
    p.idProveedor = leerTexto(json, "id_proveedor");
    // Missing reads as empty text, but a name that is not a JSON string fails the supplier.
    p.nombre = leerCadenaEstrictaO(json, "nombre");
    p.telefono = leerTextoOpcional(json, "telefono");
    p.email = leerTextoOpcional(json, "email");
    p.direccion = leerTextoOpcional(json, "direccion");
    p.ciudad = leerTextoOpcional(json, "ciudad");
    p.estado = leerTextoOpcional(json, "estado");
    p.codigoPostal = leerTextoOpcional(json, "codigo_postal");
    return p;
}

} // namespace tvx
