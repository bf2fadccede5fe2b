/*
 * Builds the paths and JSON bodies for user accounts and sends them through the shared API client.
 * Create and update decode the answer, so the caller gets the account as the server returned it.
 * Deletion and the password and PIN changes return nothing, and whatever the awaited request
 * throws passes through to the caller.
 */
#include "core/services/usuario_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

#include "core/network/api_service.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Takes the company id when listing and a user id otherwise; the password and PIN requests append
// their action to it.
QString rutaUsuario(const QString &idUsuario)
{
    return u"/usuarios/"_s + segmento(idUsuario);
}

} // namespace

QCoro::Task<QList<Usuario>> UsuarioService::obtenerUsuarios(QString idEmpresa)
{
    auto tarea = obtenerListaEnSegundoPlano<Usuario>(rutaUsuario(idEmpresa));
    QList<Usuario> lista = co_await std::move(tarea);
    co_return lista;
}

QCoro::Task<Usuario> UsuarioService::crearUsuario(std::optional<QString> email, QString idEmpresa,
                                                  QString nombre, std::optional<QString> password,
                                                  std::optional<QString> pin, QString rol)
{
    auto ponerSiHay = [](Json &cuerpo, const char *clave, const std::optional<QString> &valor) {
        if (valor && !valor->isEmpty())
            cuerpo[clave] = jsonDe(*valor);
    };
    Json cuerpo = Json::object();
    // The company, the name and the role do not go through ponerSiHay, so their keys are in the
    // body even when the text is empty.
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["nombre"] = jsonDe(nombre);
    ponerSiHay(cuerpo, "email", email);
    ponerSiHay(cuerpo, "password", password);
    ponerSiHay(cuerpo, "pin", pin);
    cuerpo["rol"] = jsonDe(rol);
    const Json respuesta = co_await ApiService::client().post(u"/usuarios"_s, std::move(cuerpo));
    co_return Usuario::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Usuario> UsuarioService::actualizarUsuario(QString idUsuario, CambiosUsuario cambios)
{
    Json cuerpo = Json::object();
    if (cambios.rol)
        cuerpo["rol"] = jsonDe(*cambios.rol);
    // Tests whether there is a value, not the value itself: activo = false must still be sent, or
    // a user could not be deactivated.
    if (cambios.activo)
        cuerpo["activo"] = *cambios.activo;
    const Json respuesta =
        co_await ApiService::client().put(rutaUsuario(idUsuario), std::move(cuerpo));
    co_return Usuario::fromJson(comoObjeto(respuesta));
}

QCoro::Task<void> UsuarioService::eliminarUsuario(QString idUsuario)
{
    co_await ApiService::client().del(rutaUsuario(idUsuario));
}

QCoro::Task<void> UsuarioService::resetearPassword(QString idUsuario, QString passwordNueva)
{
    Json cuerpo = Json::object();
    cuerpo["password_nueva"] = jsonDe(passwordNueva);
    co_await ApiService::client().post(rutaUsuario(idUsuario) + u"/resetear-password"_s,
                                       std::move(cuerpo));
}

// Unlike in crearUsuario, an empty pin is sent as it is. Removing a PIN is a separate request,
// quitarPin.
QCoro::Task<void> UsuarioService::establecerPin(QString idUsuario, QString pin)
{
    Json cuerpo = Json::object();
    cuerpo["pin"] = jsonDe(pin);
    co_await ApiService::client().post(rutaUsuario(idUsuario) + u"/establecer-pin"_s,
                                       std::move(cuerpo));
}

QCoro::Task<void> UsuarioService::quitarPin(QString idUsuario)
{
    co_await ApiService::client().post(rutaUsuario(idUsuario) + u"/quitar-pin"_s);
}

} // namespace tvx
