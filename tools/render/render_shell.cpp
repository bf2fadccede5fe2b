// The app shell at the window's size and in its narrow forms, with the first-steps card, the
// e-mail banner and the restricted-access page. The stores are kept in a temporary folder and in
// memory: a render never touches the user's own sign-in.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/network/connection_status.h"
#include "core/network/dispositivo_session.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/preferencias.h"
#include "core/services/notificaciones_service.h"
#include "main/app_shell.h"
#include "main/top_bar.h"
#include "pages/dashboard/tarjeta_onboarding.h"

#include "sesion_de_prueba.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace tvx;

namespace render_shell {

namespace {

// Signs "Ana" in with the given role into stores of its own, with the server out of reach.
void prepararSesion(const QString &rol, bool emailVerificado = true, bool emparejado = false)
{
    static QTemporaryDir carpeta;
    static int vez = 0;
    usarPreferenciasEnArchivo(carpeta.filePath(QStringLiteral("preferencias-%1.ini").arg(++vez)));
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosEnMemoria>());
    // Nothing listens there: requests fail at once and the socket keeps retrying quietly.
    ApiService::establecerUrlBaseParaPruebas(QUrl(QStringLiteral("http://127.0.0.1:9")));
    connectionStatus().marcarConectado();

    AuthSession::Datos datos = test::sesionDePrueba();
    datos.nombreEmpresa = QStringLiteral("Refaccionaria El Sol de Monterrey");
    datos.emailVerificado = emailVerificado;
    datos.rol = rol;
    test::guardarSesionDePrueba(datos);
    if (emparejado)
        QCoro::waitFor(DispositivoSession().guardar(
            {QStringLiteral("d1"), QStringLiteral("Caja 1"), QStringLiteral("s")}));
}

AppShell *shellEn(QWidget *ventana, Seccion seccion = Seccion::dashboard)
{
    auto *capa = new QVBoxLayout(ventana);
    capa->setContentsMargins(0, 0, 0, 0);
    auto *shell =
        new AppShell(QStringLiteral("e1"), QStringLiteral("Refaccionaria El Sol de Monterrey"),
                     QStringLiteral("America/Monterrey"), ventana);
    capa->addWidget(shell);
    shell->seleccionarSeccion(seccion);
    return shell;
}

} // namespace

TVX_RENDER(shell_1280x720)
{
    prepararSesion(QStringLiteral("administrador"));
    return shellEn(ventana);
}

TVX_RENDER(shell_1280x720_cajero_compras)
{
    prepararSesion(QStringLiteral("cajero"), false);
    return shellEn(ventana, Seccion::compras);
}

TVX_RENDER(shell_1280x720_sin_conexion_pin)
{
    prepararSesion(QStringLiteral("cajero"), true, true);
    connectionStatus().marcarDesconectado();
    return shellEn(ventana, Seccion::ventas);
}

TVX_RENDER(shell_1000x700_rail_compacto)
{
    prepararSesion(QStringLiteral("almacenista"));
    ventana->resize(1000, 700);
    return shellEn(ventana, Seccion::catalogo);
}

TVX_RENDER(shell_700x720_cajon)
{
    prepararSesion(QStringLiteral("administrador"));
    ventana->resize(700, 720);
    auto *shell = shellEn(ventana, Seccion::clientes);
    if (auto *barra = shell->findChild<shell::TopBar *>())
        barra->botonMenu()->click();
    return shell;
}

TVX_RENDER(tarjeta_onboarding)
{
    EstadoOnboarding estado;
    estado.tieneProductos = true;
    estado.tieneClientes = true;
    auto *columna = render::columnaDePagina(ventana, 760);
    columna->layout()->addWidget(new TarjetaOnboarding(estado, {}, {}));
    return columna;
}

} // namespace render_shell
