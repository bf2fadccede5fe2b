/*
 * Manages a company's paired devices and the PIN sign-in made from them. Listing, pairing and
 * revoking send no device secret, while listarUsuariosParaPin and pinLogin both take the device's
 * id and secret from the caller. The usual path runs from emparejar to the user list and then to
 * pinLogin, which yields a session; nothing is stored here in between.
 */
#include "core/services/dispositivo_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::StringLiterals;

namespace tvx {

QCoro::Task<QList<DispositivoInfo>> DispositivoService::listar(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(QString(u"/dispositivos/"_s + segmento(idEmpresa)));
    co_return leerLista<DispositivoInfo>(respuesta);
}

QCoro::Task<DatosEmparejamiento> DispositivoService::emparejar(QString nombre)
{
    Json cuerpo = Json::object();
    cuerpo["nombre"] = aStd(nombre);
    const Json respuesta =
        co_await ApiService::client().post(u"/dispositivos/emparejar"_s, std::move(cuerpo));
    co_return DatosEmparejamiento::fromJson(respuesta);
}

QCoro::Task<> DispositivoService::revocar(QString idDispositivo)
{
    // The id goes in the address and no body is sent; the answer is not decoded, so failure shows
    // only as an exception.
    co_await ApiService::client().post(
        QString(u"/dispositivos/"_s + segmento(idDispositivo) + u"/revocar"_s));
}

QCoro::Task<QList<UsuarioParaPin>> DispositivoService::listarUsuariosParaPin(QString idDispositivo,
                                                                             QString secreto)
{
    // In a header, not the address, so the secret stays out of server and proxy logs.
    OpcionesSolicitud opciones;
    // Header values are bytes, hence the UTF-8 conversion.
    opciones.encabezados.append({QByteArrayLiteral("X-Device-Secret"), secreto.toUtf8()});
    const Json respuesta = co_await ApiService::client().get(
        QString(u"/dispositivos/"_s + segmento(idDispositivo) + u"/usuarios"_s),
        std::move(opciones));
    co_return leerLista<UsuarioParaPin>(respuesta);
}

QCoro::Task<ResultadoLogin> DispositivoService::pinLogin(QString idDispositivo, QString idUsuario,
                                                         QString pin, QString secreto)
{
    // Every value a JSON string: a PIN such as "012345" keeps its leading zero.
    Json cuerpo = Json::object();
    // This request has a body, so the secret travels there and not in the X-Device-Secret header.
    cuerpo["id_dispositivo"] = aStd(idDispositivo);
    cuerpo["secreto_dispositivo"] = aStd(secreto);
    cuerpo["id_usuario"] = aStd(idUsuario);
    cuerpo["pin"] = aStd(pin);
    const Json respuesta =
        co_await ApiService::client().post(u"/dispositivos/pin-login"_s, std::move(cuerpo));
    // Decoded as a started session, the same way as AuthService::verificar2FA, so callers handle
    // both sign-ins alike.
    co_return ResultadoLogin::sesionIniciadaDesdeJson(respuesta);
}

} // namespace tvx
