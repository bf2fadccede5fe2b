#include "core/network/user_session.h"

#include "core/plataforma/preferencias.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kId = u"active_user_id"_s;
const QString kNombre = u"active_user_name"_s;

} // namespace

QCoro::Task<> UserSession::guardar(QString id, QString nombre)
{
    escribirPreferencia(kId, id);
    escribirPreferencia(kNombre, nombre);
    co_return;
}

QCoro::Task<std::optional<UsuarioActivo>> UserSession::cargar()
{
    const std::optional<QString> id = leerPreferencia(kId);
    const std::optional<QString> nombre = leerPreferencia(kNombre);
    if (!id || !nombre)
        co_return std::nullopt;
    co_return UsuarioActivo{*id, *nombre};
}

QCoro::Task<> UserSession::borrar()
{
    quitarPreferencia(kId);
    quitarPreferencia(kNombre);
    co_return;
}

} // namespace tvx
