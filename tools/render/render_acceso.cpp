// The e-mail sign-in page in its three views, the legal re-acceptance page, and the gate when the
// protected store cannot be read. The server is out of reach, so the pages show what they show
// before any answer.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/widgets/campo_texto.h"
#include "pages/auth/login_page.h"
#include "main/auth_gate.h"
#include "pages/legal/aceptar_legal_page.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace tvx;

namespace render_acceso {

namespace {

QWidget *enVentana(QWidget *ventana, QWidget *pagina)
{
    ApiService::establecerUrlBaseParaPruebas(QUrl(QStringLiteral("http://127.0.0.1:9")));
    pagina->setParent(ventana);
    if (!ventana->layout())
        new QVBoxLayout(ventana);
    ventana->layout()->setContentsMargins(0, 0, 0, 0);
    ventana->layout()->addWidget(pagina);
    return pagina;
}

} // namespace

TVX_RENDER(acceso_login)
{
    auto *login = new LoginPage([](const UsuarioActual &) {});
    return enVentana(ventana, login);
}

TVX_RENDER(acceso_login_errores)
{
    auto *login = new LoginPage([](const UsuarioActual &) {});
    login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))->establecerTexto(QStringLiteral("ana"));
    login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
    return enVentana(ventana, login);
}

TVX_RENDER(acceso_aceptar_legal)
{
    return enVentana(ventana, new AceptarLegalPage([](const UsuarioActual &) {}));
}

TVX_RENDER(acceso_almacen_ilegible)
{
    auto almacen = std::make_unique<AlmacenSecretosEnMemoria>();
    almacen->establecerFallaAlLeer(true);
    establecerAlmacenSecretos(std::move(almacen));
    auto *puerta = static_cast<AuthGate *>(enVentana(ventana, new AuthGate));
    render::esperarHasta([puerta] { return puerta->almacenIlegible(); });
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosEnMemoria>()); // for the renders after
    return puerta;
}

} // namespace render_acceso
