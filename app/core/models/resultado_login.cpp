/*
 * Turns a sign-in answer into one of three results. The general reader tests the company-choice
 * flag first, then the second-factor flag, and hands what is left to the reader of the signed-in
 * shape, which can also be called directly.
 */
#include "core/models/resultado_login.h"

#include "core/utils/json.h"

namespace tvx {

EmpresaOpcion EmpresaOpcion::fromJson(const Json &json)
{
    return {leerTexto(json, "id_empresa"), leerTextoO(json, "nombre", QString())};
}

ResultadoLogin ResultadoLogin::fromJson(const Json &json)
{
    comoObjeto(json);
    // With exito and requiere2FA both left false here, a non-empty opciones is the one mark of
    // this result.
    if (leerBandera(json, "requiere_seleccion_empresa")) {
        ResultadoLogin r;
        r.opciones = leerLista<EmpresaOpcion>(requerido(json, "opciones"), "opciones");
        return r;
    }
    if (leerBandera(json, "requiere_2fa")) {
        ResultadoLogin r;
        r.requiere2FA = true;
        r.challengeToken = leerTexto(json, "challenge_token");
        r.metodo2FA = leerTextoOpcional(json, "metodo_2fa");
        return r;
    }
    return sesionIniciadaDesdeJson(json);
}

ResultadoLogin ResultadoLogin::sesionIniciadaDesdeJson(const Json &json)
{
    comoObjeto(json);
    ResultadoLogin r;
    r.exito = true;
    r.accessToken = leerTexto(json, "access_token");
    r.refreshToken = leerTexto(json, "refresh_token");
    r.usuario = UsuarioActual::fromJson(leerObjetoEstricto(json, "usuario"));
    return r;
}

} // namespace tvx
