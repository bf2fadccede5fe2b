#include "core/network/auth_session.h"

#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"
#include "core/utils/reportar_excepcion.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Protected store.
const QString kToken = u"auth_token"_s;
const QString kRefreshToken = u"auth_refresh_token"_s;
const QString kDispositivoSecreto = u"dispositivo_secreto"_s;
// Preferences.
const QString kUserId = u"auth_user_id"_s;
const QString kUserName = u"auth_user_name"_s;
const QString kUserEmail = u"auth_user_email"_s;
const QString kUserRol = u"auth_user_rol"_s;
const QString kCompanyId = u"auth_company_id"_s;
const QString kCompanyName = u"auth_company_name"_s;
const QString kCompanyZona = u"auth_company_zona_horaria"_s;
const QString kEsSuperAdmin = u"auth_es_super_admin"_s;
const QString kEmailVerificado = u"auth_email_verificado"_s;
const QString kActiveUserId = u"active_user_id"_s;
const QString kActiveUserName = u"active_user_name"_s;
const QString kActiveCompanyId = u"active_company_id"_s;
const QString kActiveCompanyName = u"active_company_name"_s;
const QString kDispositivoId = u"dispositivo_id"_s;
const QString kDispositivoNombre = u"dispositivo_nombre"_s;

// Written through at once, so a crash right after a sign-in keeps it.
void escribir(const QString &clave, const QVariant &valor)
{
    QSettings &ajustes = preferencias();
    ajustes.setValue(clave, valor);
    ajustes.sync();
}

void quitar(const QString &clave)
{
    QSettings &ajustes = preferencias();
    ajustes.remove(clave);
    ajustes.sync();
}

std::optional<QString> leerTexto(const QString &clave)
{
    const QVariant valor = preferencias().value(clave);
    if (!valor.isValid())
        return std::nullopt;
    return valor.toString();
}

std::optional<bool> leerBandera(const QString &clave)
{
    const QVariant valor = preferencias().value(clave);
    if (!valor.isValid())
        return std::nullopt;
    return valor.toBool();
}

} // namespace

QCoro::Task<> AuthSession::save(Datos datos)
{
    co_await almacenSecretos().escribir(kToken, datos.token);
    co_await almacenSecretos().escribir(kRefreshToken, datos.refreshToken);
    escribir(kUserId, datos.userId);
    escribir(kUserName, datos.userName);
    escribir(kUserEmail, datos.userEmail);
    escribir(kUserRol, datos.userRol);
    escribir(kCompanyId, datos.companyId);
    escribir(kCompanyName, datos.companyName);
    escribir(kCompanyZona, datos.companyZonaHoraria);
    escribir(kEsSuperAdmin, datos.esSuperAdmin);
    escribir(kEmailVerificado, datos.emailVerificado);
}

QCoro::Task<std::optional<SesionAlmacenada>> AuthSession::load()
{
    const std::optional<QString> token = co_await almacenSecretos().leer(kToken);
    const std::optional<QString> userId = leerTexto(kUserId);
    const std::optional<QString> companyId = leerTexto(kCompanyId);
    if (!token || !userId || !companyId)
        co_return std::nullopt;
    SesionAlmacenada sesion;
    sesion.token = *token;
    sesion.userId = *userId;
    sesion.userName = leerTexto(kUserName).value_or(QString());
    sesion.userEmail = leerTexto(kUserEmail).value_or(QString());
    sesion.userRol = leerTexto(kUserRol).value_or(u"cajero"_s);
    sesion.companyId = *companyId;
    sesion.companyName = leerTexto(kCompanyName).value_or(QString());
    sesion.companyZonaHoraria = leerTexto(kCompanyZona).value_or(u"America/Mexico_City"_s);
    sesion.esSuperAdmin = leerBandera(kEsSuperAdmin).value_or(false) ? u"true"_s : u"false"_s;
    sesion.emailVerificado = leerBandera(kEmailVerificado).value_or(true) ? u"true"_s : u"false"_s;
    co_return sesion;
}

QCoro::Task<> AuthSession::clear()
{
    // Signing out goes on past a protected store that fails: each token is tried, and the rest
    // of the sign-in is removed whatever the store did.
    const QStringList claves{kToken, kRefreshToken};
    for (const QString &clave : claves) {
        try {
            co_await almacenSecretos().borrar(clave);
        } catch (...) {
            reportarExcepcionActual();
        }
    }
    for (const QString &clave : {kUserId, kUserName, kUserEmail, kUserRol, kCompanyId, kCompanyName,
                                 kCompanyZona, kEsSuperAdmin, kEmailVerificado})
        quitar(clave);
}

QCoro::Task<std::optional<QString>> AuthSession::getToken()
{
    co_return co_await almacenSecretos().leer(kToken);
}

QCoro::Task<std::optional<QString>> AuthSession::getRefreshToken()
{
    co_return co_await almacenSecretos().leer(kRefreshToken);
}

QCoro::Task<> AuthSession::actualizarTokens(QString refreshToken, QString token)
{
    co_await almacenSecretos().escribir(kToken, token);
    co_await almacenSecretos().escribir(kRefreshToken, refreshToken);
}

QCoro::Task<> AuthSession::actualizarEmailVerificado()
{
    escribir(kEmailVerificado, true);
    co_return;
}

QCoro::Task<> UserSession::save(QString id, QString name)
{
    escribir(kActiveUserId, id);
    escribir(kActiveUserName, name);
    co_return;
}

QCoro::Task<std::optional<UsuarioActivo>> UserSession::load()
{
    const std::optional<QString> id = leerTexto(kActiveUserId);
    const std::optional<QString> name = leerTexto(kActiveUserName);
    if (!id || !name)
        co_return std::nullopt;
    co_return UsuarioActivo{*id, *name};
}

QCoro::Task<> UserSession::clear()
{
    quitar(kActiveUserId);
    quitar(kActiveUserName);
    co_return;
}

QCoro::Task<> CompanySession::save(QString id, QString name)
{
    escribir(kActiveCompanyId, id);
    escribir(kActiveCompanyName, name);
    co_return;
}

QCoro::Task<> CompanySession::clear()
{
    quitar(kActiveCompanyId);
    quitar(kActiveCompanyName);
    co_return;
}

QCoro::Task<> DispositivoSession::guardar(Datos datos)
{
    escribir(kDispositivoId, datos.idDispositivo);
    co_await almacenSecretos().escribir(kDispositivoSecreto, datos.secreto);
    escribir(kDispositivoNombre, datos.nombre);
}

QCoro::Task<std::optional<DispositivoEmparejado>> DispositivoSession::cargar()
{
    const std::optional<QString> id = leerTexto(kDispositivoId);
    const std::optional<QString> secreto = co_await almacenSecretos().leer(kDispositivoSecreto);
    if (!id || !secreto)
        co_return std::nullopt;
    co_return DispositivoEmparejado{*id, *secreto,
                                    leerTexto(kDispositivoNombre).value_or(u"Este dispositivo"_s)};
}

QCoro::Task<> DispositivoSession::olvidar()
{
    quitar(kDispositivoId);
    co_await almacenSecretos().borrar(kDispositivoSecreto);
    quitar(kDispositivoNombre);
}

} // namespace tvx
