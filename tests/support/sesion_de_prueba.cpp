/*
 * Fills a fixed sign-in in memory and, as a separate step, saves one through AuthSession.
 */
#include "sesion_de_prueba.h"

#include "esperar_tarea.h"

namespace tvx::test {

AuthSession::Datos sesionDePrueba(const QString &idUsuario, const QString &idEmpresa)
{
    AuthSession::Datos datos;
    datos.token = QStringLiteral("acceso-1");
    datos.refreshToken = QStringLiteral("refresco-1");
    datos.idUsuario = idUsuario;
    datos.nombre = QStringLiteral("Ana Torres");
    datos.email = QStringLiteral("ana@example.com");
    datos.rol = QStringLiteral("administrador");
    datos.idEmpresa = idEmpresa;
    datos.nombreEmpresa = QStringLiteral("Refacciones Sol");
    return datos;
}

void guardarSesionDePrueba(const AuthSession::Datos &datos)
{
    // The temporary AuthSession lives until the end of the full expression, so it outlasts the
    // wait on its own task.
    esperar(AuthSession().guardar(datos));
}

} // namespace tvx::test
