/*
 * Builds a user from one JSON object, giving each flag a fallback for when its reader returns no
 * value.
 */
#include "core/models/usuario.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/json.h"

namespace tvx {

Usuario Usuario::fromJson(const Json &json)
{
    Usuario u;
    u.idUsuario = leerTexto(json, "id_usuario");
    u.nombre = leerCadenaEstrictaO(json, "nombre");
    u.email = leerCadenaEstrictaO(json, "email");
    u.rol = leerCadenaEstrictaO(json, "rol");
    // A false that was sent stays false; value_or replaces only a missing value. These fallbacks
    // repeat the defaults in the struct, so change both together.
    u.activo = leerBooleanoEstrictoOpcional(json, "activo").value_or(true);
    u.tienePassword = leerBooleanoEstrictoOpcional(json, "tiene_password").value_or(true);
    u.tienePin = leerBooleanoEstrictoOpcional(json, "tiene_pin").value_or(false);
    u.correoProvisional = leerBooleanoEstrictoOpcional(json, "correo_provisional").value_or(false);
    return u;
}

} // namespace tvx
