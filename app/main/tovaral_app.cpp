#include "main/tovaral_app.h"

#include "core/navigation/navegador.h"
#include "core/network/api_service.h"
#include "main/app_shell.h"
#include "main/auth_gate.h"
#include "pages/auth/login_page.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvx {

TovaralApp::TovaralApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TovaralApp"));
    setWindowTitle(QStringLiteral("Tovaral"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    // The window keeps the size the host gave it: a page that asks for more height (a filter
    // panel opened on a short screen) never grows it past the screen.
    columna->setSizeConstraint(QLayout::SetNoConstraint);
    _pila = new QStackedWidget(this);
    columna->addWidget(_pila);

    Navegador &nav = navegador();
    nav.establecerContenedor(_pila);
    nav.registrarRuta(kRutaPuerta, [] { return new AuthGate; });
    nav.registrarRuta(QStringLiteral("/login"), [] {
        return new LoginPage(
            [](const UsuarioActual &usuario) { _irTrasLogin(nullptr, usuario, true); });
    });
    ApiService::establecerAccionSesionExpirada([] {
        navegador().reemplazarTodoCon(QStringLiteral("/login"));
        if (auto *login = qobject_cast<LoginPage *>(navegador().paginaActual()))
            login->mostrarSesionTerminada(ApiService::motivoSesionExpirada());
    });
    nav.push(new AuthGate);
}

} // namespace tvx
