/*
 * Turns sign-in, password recovery, two-step verification and account actions into requests on the
 * shared client. A JSON body is filled where the action has data, and the answer is decoded where
 * the caller needs one. Nothing is kept between calls, so whatever links two steps travels through
 * the caller: challengeToken goes into verificar2FA and reenviarCodigo2FAEmail, and the base32
 * secret into confirmar2FA. A failed request surfaces at its co_await and passes on to the caller,
 * except in logout, which drops ErrorHttp.
 */
#include "core/services/auth_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Hands back a reference, so the requests here run on ApiService's own client and not on a copy of
// it.
ApiClient &cliente()
{
    return ApiService::client();
}

} // namespace

// The wording holds whether or not the address is registered, so showing it does not tell the
// reader which accounts exist.
QString AuthService::mensajeRecuperacionPorDefecto()
{
    return QStringLiteral("Si el correo está registrado, en unos minutos llegará un enlace para "
                          "recuperar tu contraseña.");
}

QCoro::Task<ResultadoLogin> AuthService::login(QString email, QString password,
                                               std::optional<QString> idEmpresa)
{
    Json cuerpo = Json::object();
    cuerpo["email"] = aStd(email);
    cuerpo["password"] = aStd(password);
    // Without a company the key is left out altogether rather than sent as null. An optional that
    // holds an empty string still counts as present and is sent.
    if (idEmpresa)
        cuerpo["id_empresa"] = aStd(*idEmpresa);
    const Json respuesta = co_await cliente().post(u"/auth/login"_s, std::move(cuerpo));
    co_return ResultadoLogin::fromJson(respuesta);
}

QCoro::Task<ResultadoLogin> AuthService::verificar2FA(QString challengeToken, QString codigo)
{
    Json cuerpo = Json::object();
    cuerpo["challenge_token"] = aStd(challengeToken);
    cuerpo["codigo"] = aStd(codigo);
    const Json respuesta = co_await cliente().post(u"/auth/verificar-2fa"_s, std::move(cuerpo));
    // Decoded as a started session, where login uses fromJson because its answer can take other
    // shapes.
    co_return ResultadoLogin::sesionIniciadaDesdeJson(respuesta);
}

QCoro::Task<> AuthService::reenviarCodigo2FAEmail(QString challengeToken)
{
    Json cuerpo = Json::object();
    cuerpo["challenge_token"] = aStd(challengeToken);
    co_await cliente().post(u"/auth/2fa/email/reenviar-codigo"_s, std::move(cuerpo));
}

QCoro::Task<QString> AuthService::solicitarRecuperacion(QString email)
{
    Json cuerpo = Json::object();
    cuerpo["email"] = aStd(email);
    const Json respuesta =
        co_await cliente().post(u"/auth/solicitar-recuperacion"_s, std::move(cuerpo));
    // The fallback text stands in for a missing "mensaje", so the caller has something to show
    // once the request has succeeded.
    co_return leerTextoO(comoObjeto(respuesta), "mensaje", mensajeRecuperacionPorDefecto());
}

QCoro::Task<ResultadoLogin> AuthService::registro(QString nombreEmpresa,
                                                  std::optional<QString> ciudad,
                                                  QString nombreAdmin, QString email,
                                                  QString password, bool aceptoLegal)
{
    Json cuerpo = Json::object();
    cuerpo["nombre_empresa"] = aStd(nombreEmpresa);
    if (ciudad)
        cuerpo["ciudad"] = aStd(*ciudad);
    cuerpo["nombre_admin"] = aStd(nombreAdmin);
    cuerpo["email"] = aStd(email);
    cuerpo["password"] = aStd(password);
    // Sent as given, false included; nothing here stops a registration without acceptance.
    cuerpo["acepto_legal"] = aceptoLegal;
    const Json respuesta = co_await cliente().post(u"/auth/registro"_s, std::move(cuerpo));
    co_return ResultadoLogin::sesionIniciadaDesdeJson(respuesta);
}

QCoro::Task<UsuarioActual> AuthService::aceptarLegal()
{
    const Json respuesta = co_await cliente().post(u"/auth/aceptar-legal"_s);
    co_return UsuarioActual::fromJson(respuesta);
}

QCoro::Task<UsuarioActual> AuthService::obtenerPerfil()
{
    const Json respuesta = co_await cliente().get(u"/auth/me"_s);
    co_return UsuarioActual::fromJson(respuesta);
}

QCoro::Task<> AuthService::verificarEmail(QString codigo)
{
    Json cuerpo = Json::object();
    cuerpo["codigo"] = aStd(codigo);
    // The answer is awaited but not decoded: a normal return means only that the request did not
    // throw.
    co_await cliente().post(u"/auth/email/verificar"_s, std::move(cuerpo));
}

QCoro::Task<> AuthService::reenviarVerificacionEmail()
{
    co_await cliente().post(u"/auth/email/reenviar-verificacion"_s);
}

QCoro::Task<DatosActivacion2FA> AuthService::iniciar2FA()
{
    const Json respuesta = co_await cliente().post(u"/auth/2fa/iniciar-activacion"_s);
    co_return DatosActivacion2FA::fromJson(respuesta);
}

QCoro::Task<QStringList> AuthService::confirmar2FA(QString codigo, QString secretoBase32)
{
    Json cuerpo = Json::object();
    // The secret goes back to the server along with the code, because this class does not remember
    // it from iniciar2FA.
    cuerpo["secreto_base32"] = aStd(secretoBase32);
    cuerpo["codigo"] = aStd(codigo);
    const Json respuesta =
        co_await cliente().post(u"/auth/2fa/confirmar-activacion"_s, std::move(cuerpo));
    // The key is given twice: first to find the list inside the answer, then beside the extracted
    // list, which no longer carries its own name.
    co_return leerListaTexto(leerListaEstricta(comoObjeto(respuesta), "codigos_respaldo"),
                             "codigos_respaldo");
}

QCoro::Task<> AuthService::iniciarActivacion2FAEmail()
{
    co_await cliente().post(u"/auth/2fa/email/iniciar-activacion"_s);
}

QCoro::Task<> AuthService::confirmarActivacion2FAEmail(QString codigo)
{
    Json cuerpo = Json::object();
    cuerpo["codigo"] = aStd(codigo);
    co_await cliente().post(u"/auth/2fa/email/confirmar-activacion"_s, std::move(cuerpo));
}

QCoro::Task<> AuthService::desactivar2FA(QString password)
{
    Json cuerpo = Json::object();
    cuerpo["password"] = aStd(password);
    co_await cliente().post(u"/auth/2fa/desactivar"_s, std::move(cuerpo));
}

QCoro::Task<> AuthService::cambiarPin(QString passwordActual, QString pinNuevo)
{
    Json cuerpo = Json::object();
    cuerpo["password_actual"] = aStd(passwordActual);
    cuerpo["pin_nuevo"] = aStd(pinNuevo);
    co_await cliente().post(u"/auth/cambiar-pin"_s, std::move(cuerpo));
}

QCoro::Task<QList<SesionActiva>> AuthService::listarSesiones()
{
    const Json respuesta = co_await cliente().get(u"/auth/sesiones"_s);
    co_return leerLista<SesionActiva>(respuesta);
}

QCoro::Task<> AuthService::cerrarSesion(QString idToken)
{
    co_await cliente().del(QString(u"/auth/sesiones/"_s + segmento(idToken)));
}

QCoro::Task<> AuthService::logout(QString refreshToken)
{
    Json cuerpo = Json::object();
    cuerpo["refresh_token"] = aStd(refreshToken);
    // The co_await has to stay inside the try: a task rethrows its failure at the point where it
    // is awaited, so returning the task unawaited would carry the error past this handler.
    try {
        co_await cliente().post(u"/auth/logout"_s, std::move(cuerpo));
    } catch (const ErrorHttp &) {
        // The local sign-out goes on whatever the server says, or if it cannot be reached.
    }
}

} // namespace tvx
