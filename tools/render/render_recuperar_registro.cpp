// Password recovery and company registration, with the server out of reach unless a render
// scripts one.
#include "registro_render.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "escena_demo.h"
#include "pages/auth/recuperar_password_page.h"
#include "pages/auth/registro_page.h"

#include "servidor_falso.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_recuperar_registro {

using tvx::render::Escenario;

namespace {

ServidorFalso &prepararEscena(QWidget *ventana)
{
    // Signing up and recovering a password happen before any sign-in.
    return (new Escenario(ventana, {.conSesion = false}))->servidor();
}

// Runs the event loop until the condition holds or five seconds have passed. It returns nothing,
// so a timeout looks the same as success and the render draws the page as it stands. Replies are
// delivered through events, so a plain sleep would never let the condition change.
void asentarHasta(const std::function<bool()> &condicion)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!condicion() && reloj.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TVX_RENDER(acceso_recuperar)
{
    prepararEscena(ventana);
    return render::llenarVentana(ventana, new RecuperarPasswordPage());
}

TVX_RENDER(acceso_recuperar_error)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    // Scripted before the click, because the request is sent as a result of it.
    servidor.responder("POST", "/auth/solicitar-recuperacion", Respuesta::error(500, u"x"_s));
    auto *pagina = new RecuperarPasswordPage();
    render::llenarVentana(ventana, pagina);
    // Fields are found by object name. findChild gives null if the page renames one, so the names
    // here must follow the page.
    pagina->findChild<QLineEdit *>(u"campoEmail"_s)->setText(u"ana@piston.mx"_s);
    pagina->findChild<QPushButton *>(u"botonEnviar"_s)->click();
    // Relies on the click having set cargando before it returns; otherwise the condition would
    // already hold and the wait would end before the reply.
    asentarHasta([&] { return !pagina->cargando(); });
    return pagina;
}

TVX_RENDER(acceso_recuperar_enviado)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    servidor.responder("POST", "/auth/solicitar-recuperacion", Respuesta::json(Json::object()));
    auto *pagina = new RecuperarPasswordPage();
    render::llenarVentana(ventana, pagina);
    pagina->findChild<QLineEdit *>(u"campoEmail"_s)->setText(u"ana@piston.mx"_s);
    pagina->findChild<QPushButton *>(u"botonEnviar"_s)->click();
    // Waits for enviado instead of the end of loading, since the picture is of the confirmation
    // and not merely of a finished request.
    asentarHasta([&] { return pagina->enviado(); });
    return pagina;
}

TVX_RENDER(acceso_registro)
{
    ventana->resize(1280, 1300);
    ServidorFalso &servidor = prepararEscena(ventana);
    // The page asks for this notice by itself, without a click, so the answer must be ready before
    // the page is built.
    servidor.responder(
        "GET", "/legal/aviso-privacidad-simplificado",
        Respuesta::json(
            Json{{"titulo", "Aviso"},
                 {"secciones",
                  Json::array({Json{{"titulo", "Uso"},
                                    {"contenido", "Tus datos se usan solo para operar tu cuenta, "
                                                  "tus ventas y tu inventario."}}})}}));
    auto *pagina = new RegistroPage([](const UsuarioActual &) {});
    render::llenarVentana(ventana, pagina);
    // Any request counted by the server ends the wait; the notice is the only one scripted here.
    asentarHasta([&] { return servidor.total() > 0; });
    return pagina;
}

// Submits twice: first with matching passwords, so the form reaches the server and gets the 422,
// and then with a confirmation that no longer matches.
TVX_RENDER(acceso_registro_errores)
{
    ventana->resize(1280, 1400);
    ServidorFalso &servidor = prepararEscena(ventana);
    servidor.responder("POST", "/auth/registro",
                       Respuesta::error(422, u"Ya existe una cuenta con ese correo"_s));
    // The callback does nothing, since the scripted answer refuses the registration and there is
    // no new user to receive.
    auto *pagina = new RegistroPage([](const UsuarioActual &) {});
    render::llenarVentana(ventana, pagina);
    pagina->findChild<CampoTexto *>(u"campoNombreEmpresa"_s)
        ->establecerTexto(u"Refaccionaria El Pistón"_s);
    pagina->findChild<CampoTexto *>(u"campoNombreAdmin"_s)->establecerTexto(u"Ana López"_s);
    pagina->findChild<CampoTexto *>(u"campoEmail"_s)->establecerTexto(u"ana@piston.mx"_s);
    pagina->findChild<CampoTexto *>(u"campoPassword"_s)->establecerTexto(u"clave1234"_s);
    pagina->findChild<CampoTexto *>(u"campoConfirmarPassword"_s)->establecerTexto(u"clave1234"_s);
    // Ticked, like the fields filled above, so that the first submit is not held back by the
    // form's own checks.
    pagina->findChild<QCheckBox *>(u"casillaLegal"_s)->setChecked(true);
    pagina->findChild<QPushButton *>(u"botonCrear"_s)->click();
    asentarHasta([&] { return !pagina->cargando(); });
    // Changed only after the first reply has been awaited; doing it earlier would alter the form
    // while its request is still running.
    pagina->findChild<CampoTexto *>(u"campoConfirmarPassword"_s)->establecerTexto(u"clave"_s);
    pagina->findChild<QPushButton *>(u"botonCrear"_s)->click();
    return pagina;
}

} // namespace render_recuperar_registro
