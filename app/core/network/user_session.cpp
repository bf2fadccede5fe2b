/*
 * Keeps the active user as two separate preferences under keys the three methods share; the object
 * holds no state and no method suspends.
 */
#include "core/network/user_session.h"

#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Changing either key makes cargar miss a user stored under the old one.
const QString kId = u"active_user_id"_s;
const QString kClaveNombreUsuario = u"active_user_name"_s;

} // namespace

QCoro::Task<> UserSession::guardar(QString id, QString nombre)
{
    escribirPreferencia(kId, id);
    escribirPreferencia(kClaveNombreUsuario, nombre);
    co_return;
}

QCoro::Task<std::optional<UsuarioActivo>> UserSession::cargar()
{
    const std::optional<QString> id = leerPreferencia(kId);
    const std::optional<QString> nombre = leerPreferencia(kClaveNombreUsuario);
    // Half a pair, say an id whose name was never written, counts as no user.
    if (!id || !nombre)
        co_return std::nullopt;
    co_return UsuarioActivo{*id, *nombre};
}

QCoro::Task<> UserSession::borrar()
{
    quitarPreferencia(kId);
    quitarPreferencia(kClaveNombreUsuario);
    co_return;
}

} // namespace tvx
