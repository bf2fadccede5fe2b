// The e-mail sign-in page in its three views, the legal re-acceptance page, and the gate when the
// protected store cannot be read. The server is out of reach, so the pages show what they show
// before any answer. Last, the legal section with both documents loaded.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/estado_carga.h"
#include "escena_demo.h"
#include "pages/auth/login_page.h"
#include "main/auth_gate.h"
#include "pages/legal/aceptar_legal_page.h"
#include "pages/legal/legal_page.h"
#include "servidor_falso.h"

#include <QPushButton>
#include <QVBoxLayout>

using namespace tvx;

namespace render_acceso {

namespace {

QWidget *enVentana(QWidget *ventana, QWidget *pagina)
{
    // The loopback address keeps the pages' requests on this machine.
    ApiService::establecerUrlBaseParaPruebas(QUrl(QStringLiteral("http://127.0.0.1:9")));
    return render::llenarVentana(ventana, pagina);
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
    // The form is sent with "ana", which is no e-mail address, and with the password untouched.
    // `click()` runs the connected slots before it returns, so the page has already reacted when
    // it is put in the window.
    login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->click();
    return enVentana(ventana, login);
}

// Reached with Tab from the password: "Iniciar sesión" shows its focus ring.
TVX_RENDER(acceso_login_tab)
{
    auto *login = new LoginPage([](const UsuarioActual &) {});
    // Placed in the window before the fields are filled, unlike in the render above: a widget only
    // has the keyboard focus inside an active window, and the wait below depends on that.
    QWidget *pagina = enVentana(ventana, login);
    login->findChild<CampoTexto *>(QStringLiteral("campoEmail"))
        ->establecerTexto(QStringLiteral("ana@taller.mx"));
    auto *password = login->findChild<CampoTexto *>(QStringLiteral("campoPassword"));
    password->establecerTexto(QStringLiteral("secreta1"));
    // Once the page has put the keyboard in its form.
    ventana->activateWindow();
    // Moving the focus earlier would let the page take it back when it places the keyboard itself.
    // If the password field never gets it, the wait ends after five seconds and the render goes
    // on.
    render::esperarHasta([password] { return password->lineEdit()->hasFocus(); });
    // The reason tells the button that the focus came from the keyboard and not from a mouse
    // click.
    login->findChild<QPushButton *>(QStringLiteral("botonIniciar"))->setFocus(Qt::TabFocusReason);
    return pagina;
}

TVX_RENDER(acceso_login_sesion_terminada)
{
    auto *login = new LoginPage([](const UsuarioActual &) {});
    login->mostrarSesionTerminada(textoSesionTerminada());
    return enVentana(ventana, login);
}

TVX_RENDER(acceso_aceptar_legal)
{
    return enVentana(ventana, new AceptarLegalPage([](const UsuarioActual &) {}));
}

TVX_RENDER(acceso_almacen_ilegible)
{
    auto almacen = std::make_unique<AlmacenSecretosEnMemoria>();
    // The failure is switched on before the move, which leaves `almacen` empty, and the store is
    // installed before the gate exists so that the gate meets it from its first read.
    almacen->establecerFallaAlLeer(true);
    establecerAlmacenSecretos(std::move(almacen));
    // The cast holds because `enVentana` returns the very page it was given.
    auto *puerta = static_cast<AuthGate *>(enVentana(ventana, new AuthGate));
    render::esperarHasta([puerta] { return puerta->almacenIlegible(); });
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosEnMemoria>()); // for the renders after
    return puerta;
}

TVX_RENDER(legal_documentos)
{
    ventana->resize(1000, 760);
    auto *escena = new test::EscenaDemo(ventana);
    // Builds the answer for one document: each pair in `partes` becomes a section with "titulo"
    // and "contenido", in the given order. The privacy notice below has two pairs and so two
    // sections, the terms only one.
    const auto documento = [](const char *tipo, const char *titulo,
                              std::initializer_list<std::pair<const char *, const char *>> partes) {
        Json secciones = Json::array();
        for (const auto &[subtitulo, texto] : partes)
            secciones.push_back(Json{{"titulo", subtitulo}, {"contenido", texto}});
        return Json{{"tipo", tipo},
                    {"version", "2026-01"},
                    {"fecha_vigencia", "2026-01-01"},
                    {"titulo", titulo},
                    {"secciones", secciones}};
    };
    // Both answers are in place before the page is created, so a request made at once finds them.
    escena->servidor().responder(
        "GET", "/legal/aviso-privacidad",
        test::Respuesta::json(documento(
            "aviso_privacidad", "Aviso de privacidad",
            {{"Responsable", "Refaccionaria El Pistón S.A. de C.V. es responsable del "
                             "tratamiento de los datos personales que nos proporcionas."},
             {"Datos que recabamos", "Nombre, correo electrónico, teléfono y, cuando solicitas "
                                     "factura, tus datos fiscales."}})));
    escena->servidor().responder(
        "GET", "/legal/terminos-servicio",
        test::Respuesta::json(documento("terminos_servicio", "Términos y condiciones del servicio",
                                        {{"Objeto", "Estos términos regulan el uso del sistema."}})));
    // The template overload keeps the type LegalPage, which the wait needs to call `estado()`.
    auto *pagina = render::llenarVentana(ventana, new LegalPage(ventana));
    pagina->show();
    // Waits for the page to leave its loading state; whichever state follows, a failure included,
    // ends the wait.
    render::esperarHasta(
        [pagina] { return pagina->estado()->estado() != EstadoCarga::Estado::cargando; });
    return pagina;
}

} // namespace render_acceso
