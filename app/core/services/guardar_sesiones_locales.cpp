#include "core/services/guardar_sesiones_locales.h"

#include "core/network/auth_session.h"
#include "core/utils/fechas.h"

namespace tvx {

QCoro::Task<> guardarSesionesLocales(QString refreshToken, QString token, UsuarioActual usuario)
{
    establecerZonaHorariaActiva(usuario.zonaHoraria);

    AuthSession::Datos datos;
    datos.companyId = usuario.idEmpresa;
    datos.companyName = usuario.nombreEmpresa;
    datos.emailVerificado = usuario.emailVerificado;
    datos.esSuperAdmin = usuario.esSuperAdmin;
    datos.refreshToken = std::move(refreshToken);
    datos.token = std::move(token);
    datos.userEmail = usuario.email;
    datos.userId = usuario.idUsuario;
    datos.userName = usuario.nombre;
    datos.userRol = usuario.rol;
    datos.companyZonaHoraria = usuario.zonaHoraria;
    co_await AuthSession().save(std::move(datos));
    co_await UserSession().save(usuario.idUsuario, usuario.nombre);
    co_await CompanySession().save(usuario.idEmpresa, usuario.nombreEmpresa);
}

} // namespace tvx
