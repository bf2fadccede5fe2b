/*
 * Spreads one sign-in over three stores: AuthSession takes the full record with both tokens,
 * UserSession and CompanySession just an id and a name.
 */
#include "core/services/guardar_sesiones_locales.h"

#include "core/network/auth_session.h"
#include "core/network/company_session.h"
#include "core/network/user_session.h"
#include "core/utils/fechas.h"

namespace tvx {

QCoro::Task<> guardarSesionesLocales(QString refreshToken, QString token, UsuarioActual usuario)
{
    establecerZonaHorariaActiva(usuario.zonaHoraria);

    AuthSession::Datos datos;
    datos.idEmpresa = usuario.idEmpresa;
    datos.nombreEmpresa = usuario.nombreEmpresa;
    datos.emailVerificado = usuario.emailVerificado;
    datos.esSuperAdmin = usuario.esSuperAdmin;
    datos.refreshToken = std::move(refreshToken);
    datos.token = std::move(token);
    // The fields of usuario are copied, not moved: its ids and names are read again for the other
    // two stores.
    datos.email = usuario.email;
    datos.idUsuario = usuario.idUsuario;
    datos.nombre = usuario.nombre;
    datos.rol = usuario.rol;
    datos.zonaHoraria = usuario.zonaHoraria;
    // Written one after another: if one throws, the later stores keep their old content.
    co_await AuthSession().guardar(std::move(datos));
    co_await UserSession().guardar(usuario.idUsuario, usuario.nombre);
    co_await CompanySession().guardar(usuario.idEmpresa, usuario.nombreEmpresa);
}

} // namespace tvx
