/*
 * Writes the contact fields into a body the caller already holds: keys under other names stay,
 * those under these names are overwritten.
 */
#include "core/models/datos_contacto.h"

#include "core/utils/json.h"

namespace tvx {

void DatosContacto::agregarA(Json &cuerpo) const
{
    cuerpo["nombre"] = jsonDe(nombre);
    cuerpo["telefono"] = jsonDe(telefono);
    cuerpo["email"] = jsonDe(email);
    cuerpo["direccion"] = jsonDe(direccion);
    cuerpo["ciudad"] = jsonDe(ciudad);
    cuerpo["estado"] = jsonDe(estado);
    cuerpo["codigo_postal"] = jsonDe(codigoPostal);
}

} // namespace tvx
