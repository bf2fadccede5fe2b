/*
 * Builds the signed-in user from JSON, taking the company's name and time zone from the nested
 * "empresa" object when there is one.
 */
#include "core/models/usuario_actual.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"

namespace tvx {

UsuarioActual UsuarioActual::fromJson(const Json &json)
{
    comoObjeto(json, "usuario");
    UsuarioActual u;
    u.idUsuario = leerTexto(json, "id_usuario");
    u.idEmpresa = leerTexto(json, "id_empresa");
    u.nombre = leerTextoO(json, "nombre", QString());
    u.email = leerTextoO(json, "email", QString());
    u.rol = leerTextoO(json, "rol", QStringLiteral("empleado"));
    // Set before the company is looked at, so a user without "empresa" still has a zone;
    // nombreEmpresa then stays empty.
    u.zonaHoraria = kZonaPorDefecto;
    if (const Json *empresa = opcional(json, "empresa")) {
        comoObjeto(*empresa, "empresa");
        u.nombreEmpresa = leerTextoO(*empresa, "nombre", QString());
        u.zonaHoraria = leerTextoO(*empresa, "zona_horaria", kZonaPorDefecto);
    }
    u.requiereReAceptarLegal = leerBandera(json, "requiere_re_aceptar_legal");
    u.esSuperAdmin = leerBandera(json, "es_super_admin");
    u.totpHabilitado = leerBandera(json, "totp_habilitado");
    u.email2faHabilitado = leerBandera(json, "email_2fa_habilitado");
    const Json *verificado = opcional(json, "email_verificado");
    // The type test must come before get<bool>(), which throws on a value that is not a boolean.
    // The text "false" or the number 0 therefore leaves this true.
    u.emailVerificado = !(verificado && verificado->is_boolean() && !verificado->get<bool>());
    return u;
}

} // namespace tvx
