/*
 * Keeps a sign-in across runs by splitting it between two places: the access and refresh tokens go
 * through the protected store, which is awaited and may fail, and the remaining fields go through
 * preferences, which are read and written directly. Saving writes the tokens first, while loading
 * checks the preferences first and asks the store only if they name a user and a company. Removing
 * takes both halves away, so a key added to one method usually has to be added to the others. No
 * state is held between calls.
 */
#include "core/network/auth_session.h"

#include "core/navigation/rol.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"
#include "core/utils/reportar_excepcion.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

// Key names are what stores on disk already hold: never rename them.
// Protected store.
const QString kToken = u"auth_token"_s;
const QString kRefreshToken = u"auth_refresh_token"_s;
// Preferences.
const QString kIdUsuario = u"auth_user_id"_s;
const QString kNombre = u"auth_user_name"_s;
const QString kEmail = u"auth_user_email"_s;
const QString kRol = u"auth_user_rol"_s;
const QString kIdEmpresa = u"auth_company_id"_s;
const QString kNombreEmpresa = u"auth_company_name"_s;
const QString kZonaHoraria = u"auth_company_zona_horaria"_s;
const QString kEsSuperAdmin = u"auth_es_super_admin"_s;
const QString kEmailVerificado = u"auth_email_verificado"_s;

} // namespace

QCoro::Task<> AuthSession::guardar(Datos datos)
{
    // Tokens go first: if either write throws, the coroutine ends here and no preference is
    // touched, so a fresh profile still loads as signed out.
    co_await almacenSecretos().escribir(kToken, datos.token);
    co_await almacenSecretos().escribir(kRefreshToken, datos.refreshToken);
    escribirPreferencia(kIdUsuario, datos.idUsuario);
    escribirPreferencia(kNombre, datos.nombre);
    escribirPreferencia(kEmail, datos.email);
    escribirPreferencia(kRol, datos.rol);
    escribirPreferencia(kIdEmpresa, datos.idEmpresa);
    escribirPreferencia(kNombreEmpresa, datos.nombreEmpresa);
    escribirPreferencia(kZonaHoraria, datos.zonaHoraria);
    escribirPreferencia(kEsSuperAdmin, datos.esSuperAdmin);
    escribirPreferencia(kEmailVerificado, datos.emailVerificado);
}

QCoro::Task<std::optional<SesionAlmacenada>> AuthSession::cargar()
{
    const std::optional<QString> idUsuario = leerPreferencia(kIdUsuario);
    const std::optional<QString> idEmpresa = leerPreferencia(kIdEmpresa);
    // Without a stored sign-in the protected store is not asked: one that does not answer must
    // not keep a fresh profile from the sign-in page.
    if (!idUsuario || !idEmpresa)
        co_return std::nullopt;
    // An exception from the store passes through to the caller, which keeps "could not be read"
    // apart from the empty result that means "no sign-in".
    const std::optional<QString> token = co_await almacenSecretos().leer(kToken);
    if (!token)
        co_return std::nullopt;
    SesionAlmacenada sesion;
    sesion.token = *token;
    sesion.idUsuario = *idUsuario;
    sesion.nombre = leerPreferencia(kNombre).value_or(QString());
    sesion.email = leerPreferencia(kEmail).value_or(QString());
    // A missing role falls back to cajero and a missing super admin flag to false, so an
    // incomplete profile gains no rights from its gaps.
    sesion.rol = leerPreferencia(kRol).value_or(nombreEnServidor(Rol::cajero));
    sesion.idEmpresa = *idEmpresa;
    sesion.nombreEmpresa = leerPreferencia(kNombreEmpresa).value_or(QString());
    sesion.zonaHoraria = leerPreferencia(kZonaHoraria).value_or(u"America/Mexico_City"_s);
    sesion.esSuperAdmin = leerBanderaPreferencia(kEsSuperAdmin).value_or(false);
    sesion.emailVerificado = leerBanderaPreferencia(kEmailVerificado).value_or(true);
    co_return sesion;
}

QString textoAlmacenSinLectura()
{
    return u"El almacén seguro de contraseñas de esta PC no respondió, así que no se pudo usar "
           u"tu sesión guardada; no se cerró. Pide a quien administra la PC que lo revise e "
           u"intenta de nuevo."_s;
}

QCoro::Task<bool> AuthSession::borrar()
{
    // Signing out goes on past a protected store that fails: each token is tried, and the rest
    // of the sign-in is removed whatever the store did.
    const QStringList claves{kToken, kRefreshToken};
    // One failure is enough to turn this false: if the access token fails and the refresh token
    // goes, both were tried, the result is false, and cargar() still finds nothing because the ids
    // are removed below.
    bool borrados = true;
    for (const QString &clave : claves) {
        try {
            co_await almacenSecretos().borrar(clave);
        } catch (...) {
            reportarExcepcionActual();
            borrados = false;
        }
    }
    // Must list every preference guardar() writes; one left out would outlive the sign-out.
    for (const QString &clave : {kIdUsuario, kNombre, kEmail, kRol, kIdEmpresa, kNombreEmpresa,
                                 kZonaHoraria, kEsSuperAdmin, kEmailVerificado})
        quitarPreferencia(clave);
    co_return borrados;
}

QCoro::Task<std::optional<QString>> AuthSession::leerToken()
{
    co_return co_await almacenSecretos().leer(kToken);
}

QCoro::Task<std::optional<QString>> AuthSession::leerRefreshToken()
{
    co_return co_await almacenSecretos().leer(kRefreshToken);
}

// The refresh token comes first, and both parameters are QString, so swapped arguments would
// compile unnoticed.
QCoro::Task<> AuthSession::actualizarTokens(QString refreshToken, QString token)
{
    co_await almacenSecretos().escribir(kToken, token);
    co_await almacenSecretos().escribir(kRefreshToken, refreshToken);
}

QCoro::Task<> AuthSession::actualizarEmailVerificado()
{
    escribirPreferencia(kEmailVerificado, true);
    // Nothing is awaited here; this statement is what makes the function a coroutine.
    co_return;
}

} // namespace tvx
