// The account security page and its dialogs, against a fake server of their own.
#include "registro_render.h"

#include "core/network/auth_session.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "escena_demo.h"
#include "pages/cuenta/dialogo_activar_2fa.h"
#include "pages/cuenta/dialogo_activar_2fa_email.h"
#include "pages/cuenta/dialogo_cambiar_pin.h"
#include "pages/cuenta/dialogo_desactivar_2fa.h"
#include "pages/cuenta/seguridad_cuenta_page.h"

#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <optional>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_cuenta {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// A QR code of "otpauth://totp/Tovaral?secret=JBFHX9CSUMMI2IFV&issuer=Tovaral", as the server
// sends it.
const char *const kQrPng =
    "iVBORw0KGgoAAAANSUhEUgAAACEAAAAhAQMAAABtKlAsAAAABlBMVEUAAAD///+l2Z/dAAAAAnRSTlP/"
    "/8i138cAAAAJcEhZcwAACxIAAAsSAdLdfvwAAADLSURBVAiZY2CsPHagnqE2cWl8PYOr+emLQFJsWyCQ"
    "nPIFyK6V671fz8AYGupQz/D/FOP//wyGl4Uz6hnO//hwEsieN8vuP4P3lqq6/wwyGcJB9Qy/rm3b8Z8h"
    "xNGC6T/DqlW+7f8ZAi7zH6tnuLxj3/v/DIp2a5T+M8wqjQ7+z7CwQ+JwPUNa2D79/wwfHf/8+M9w2/uP"
    "VT2DbrEQ+3+G/xbfi/4zMN4rDPnPUBtaXwx0T0Y/UNz12pZgIPug2VSguPa0dKAaIQ/tegBc8Vg7rynd"
    "tgAAAABJRU5ErkJggg==";

// A null ip becomes JSON null instead of a string, because building a Json string from a null char
// pointer is not valid. The caller uses that for a session whose address is unknown. The expiry is
// the same for every session made here.
Json sesion(const char *id, const char *agente, const char *ip, const char *creado)
{
    return Json{{"id_token", id},
                {"user_agent", agente},
                {"ip_address", ip ? Json(ip) : Json()},
                {"creado_en", creado},
                {"expira_en", "2026-04-01T00:00:00Z"}};
}

// Scripts the answers that the scenes of this group have in common, all but the profile. The
// Escenario is handed the window and never deleted here, and the returned reference points into
// it, so it can be used only while that Escenario exists.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    // The zone is fixed so that the dates drawn do not depend on the machine. Mexico City is six
    // hours behind UTC, so the session created at 2026-03-04T02:41Z falls at 20:41 on the evening
    // of 3 March.
    ServidorFalso &servidor =
        (new Escenario(ventana, {.zonaHoraria = u"America/Mexico_City"_s}))->servidor();
    // Each session has a different gap: the first has both agent and address, the second has no
    // address and the third has an empty agent. Together they make the list draw its fallbacks as
    // well as its normal row.
    servidor.responder("GET", "/auth/sesiones",
                       Respuesta::json(Json::array(
                           {sesion("a1", "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/122",
                                   "187.190.34.12", "2026-03-02T18:05:00Z"),
                            sesion("a2", "Mozilla/5.0 (Linux; Android 14; Pixel 8)", nullptr,
                                   "2026-03-04T02:41:00Z"),
                            sesion("a3", "", "10.0.0.7", "2026-02-27T15:20:00Z")})));
    servidor.responder(
        "POST", "/auth/2fa/iniciar-activacion",
        Respuesta::json(Json{{"secreto_base32", "JBFHX9CSUMMI2IFV"}, {"qr_code_base64", kQrPng}}));
    // The codes are pushed one by one, so the answer holds a JSON array of eight strings in this
    // order.
    Json codigos = Json::array();
    for (const char *c : {"4F7K-2Q9M", "8HXR-T3LC", "Z6WD-P1NB", "C9VA-7EJU", "M2GS-K8QY",
                          "R5TF-W4HZ", "J3NP-6XDE", "B7LQ-9UKC"})
        codigos.push_back(c);
    servidor.responder("POST", "/auth/2fa/confirmar-activacion",
                       Respuesta::json(Json{{"codigos_respaldo", codigos}}));
    servidor.responder("POST", "/auth/2fa/email/iniciar-activacion",
                       Respuesta::json(Json{{"mensaje", "Código enviado"}}));
    // The PIN change is refused whatever is typed, which is what lets cuenta_pin show the dialog
    // with an error.
    servidor.responder("POST", "/auth/cambiar-pin",
                       Respuesta::error(400, u"La contraseña actual no es correcta"_s));
    return servidor;
}

// The two second-factor flags are independent, so a scene can have the app on, the email on or
// neither. They must be JSON booleans, as the server's profile has them.
Json perfil(const char *rol, bool totp, bool email)
{
    return Json{{"id_usuario", "1"},
                {"id_empresa", "12"},
                {"nombre", "Ana Torres"},
                {"email", "ana@piston.mx"},
                {"rol", rol},
                {"totp_habilitado", totp},
                {"email_2fa_habilitado", email}};
}

// Builds the loaded page behind most scenes here. The answers have to be registered before the
// page is made, since its requests find only what is scripted by then. respuestaSesiones is
// optional: without it the three sessions of prepararEscena stay in place.
SeguridadCuentaPage *pagina(QWidget *ventana, const Respuesta &respuestaPerfil,
                            const std::optional<Respuesta> &respuestaSesiones = std::nullopt)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    servidor.responder("GET", "/auth/me", respuestaPerfil);
    // This is a second answer for a route prepararEscena has already scripted, and the scene
    // relies on the later one taking its place.
    if (respuestaSesiones)
        servidor.responder("GET", "/auth/sesiones", *respuestaSesiones);
    auto *p = render::llenarVentana(ventana, new SeguridadCuentaPage(ventana));
    // Profile and sessions load separately, so both flags must be down before the picture is
    // taken. The test is that loading has ended, not that it went well, so the error scene passes
    // through here too.
    esperarHasta([p] { return !p->cargando() && !p->cargandoSesiones(); });
    return p;
}

// Clicks the button with that object name and polls until a dialog of the wanted type exists below
// the page. The type alone picks the dialog, so the page must not hold another one of the same
// type. The button must already exist, which is why callers pass a page that has finished loading.
template <class Dialogo> Dialogo *abrirDialogo(SeguridadCuentaPage *p, const QString &boton)
{
    p->findChild<QPushButton *>(boton)->click();
    Dialogo *dialogo = nullptr;
    // The assignment inside the condition keeps the pointer that ended the wait, so the dialog
    // does not have to be looked up again for the return.
    esperarHasta([&] { return (dialogo = p->findChild<Dialogo *>()) != nullptr; });
    return dialogo;
}

} // namespace

TVX_RENDER(cuenta_seguridad)
{
    return pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
}

TVX_RENDER(cuenta_seguridad_activa)
{
    // Only the app factor is on here; the email one is off. cuenta_2fa_desactivar uses the
    // opposite pair.
    return pagina(ventana, Respuesta::json(perfil("administrador", true, false)));
}

TVX_RENDER(cuenta_seguridad_error)
{
    // Both requests fail with a 500, so neither the profile nor the session list has data to draw.
    return pagina(ventana, Respuesta::error(500, u"x"_s), Respuesta::error(500, u"x"_s));
}

TVX_RENDER(cuenta_pin)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    auto *dialogo = abrirDialogo<DialogoCambiarPin>(p, u"botonCambiarPin"_s);
    // The fields are filled before the click because the dialog reads them when it submits. The
    // values themselves do not matter to the fake server, which answers the route with a fixed
    // 400.
    dialogo->findChild<CampoTexto *>(u"campoPassword"_s)->establecerTexto(u"clave"_s);
    dialogo->findChild<CampoTexto *>(u"campoPin"_s)->establecerTexto(u"123456"_s);
    dialogo->findChild<QPushButton *>(u"botonPrimario"_s)->click();
    // The reply arrives later through the event loop, so returning right after the click would
    // draw the dialog without its error.
    esperarHasta([dialogo] { return dialogo->error().has_value(); });
    return dialogo;
}

TVX_RENDER(cuenta_2fa_app_escanear)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    auto *dialogo = abrirDialogo<DialogoActivar2FA>(p, u"botonActivarApp"_s);
    // The dialog asks for the secret and the QR code once opened. Waiting for cargando() to fall
    // makes sure that the picture shows them and not the loading state.
    esperarHasta([dialogo] { return !dialogo->cargando(); });
    return dialogo;
}

TVX_RENDER(cuenta_2fa_app_sin_qr)
{
    // No page is opened here: the dialog is built straight on the window, so the profile route
    // needs no answer.
    ServidorFalso &servidor = prepararEscena(ventana);
    // Replaces the good activation answer with one whose QR text is not an image, while the secret
    // stays valid. It must be registered before the dialog is built below.
    servidor.responder("POST", "/auth/2fa/iniciar-activacion",
                       Respuesta::json(Json{{"secreto_base32", "JBFHX9CSUMMI2IFV"},
                                            {"qr_code_base64", "no-es-una-imagen"}}));
    auto *dialogo = new DialogoActivar2FA(ventana);
    // In the other scenes a click on the page opens the dialog; here nothing else would show it.
    dialogo->show();
    esperarHasta([dialogo] { return !dialogo->cargando(); });
    return dialogo;
}

TVX_RENDER(cuenta_2fa_app_codigos)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    auto *dialogo = abrirDialogo<DialogoActivar2FA>(p, u"botonActivarApp"_s);
    // Activation has two requests in a row. The first one must be over before a code is typed and
    // confirmed.
    esperarHasta([dialogo] { return !dialogo->cargando(); });
    // Six digits are enough, as the confirmation route returns the same backup codes for any
    // input.
    dialogo->findChild<CampoTexto *>(u"campoCodigo"_s)->establecerTexto(u"123456"_s);
    dialogo->findChild<QPushButton *>(u"botonPrimario"_s)->click();
    // codigosRespaldo() is empty until the confirmation has been answered, so its having a value
    // marks the last step of the dialog.
    esperarHasta([dialogo] { return dialogo->codigosRespaldo().has_value(); });
    return dialogo;
}

TVX_RENDER(cuenta_2fa_correo)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    // Returned as soon as it opens, with no button pressed, so it shows the step before a code is
    // requested.
    return abrirDialogo<DialogoActivar2FAEmail>(p, u"botonActivarCorreo"_s);
}

TVX_RENDER(cuenta_2fa_correo_enviado)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    auto *dialogo = abrirDialogo<DialogoActivar2FAEmail>(p, u"botonActivarCorreo"_s);
    dialogo->findChild<QPushButton *>(u"botonPrimario"_s)->click();
    // The resend button is pressed only after the first sending has been confirmed. Clicking both
    // at once would ask for a resend while the first request is still under way.
    esperarHasta([dialogo] { return dialogo->codigoEnviado(); });
    dialogo->findChild<QPushButton *>(u"botonReenviar"_s)->click();
    // The second wait looks at aviso(), because codigoEnviado() is already true from the first
    // sending and would end it at once.
    esperarHasta([dialogo] { return dialogo->aviso().has_value(); });
    return dialogo;
}

TVX_RENDER(cuenta_2fa_desactivar)
{
    // One factor has to be on for this scene, as there is nothing to turn off otherwise; here it
    // is the email one.
    auto *p = pagina(ventana, Respuesta::json(perfil("administrador", false, true)));
    return abrirDialogo<DialogoDesactivar2FA>(p, u"botonDesactivar2FA"_s);
}

TVX_RENDER(cuenta_cerrar_sesion)
{
    auto *p = pagina(ventana, Respuesta::json(perfil("cajero", false, false)));
    // With several sessions listed, findChild gives just one of the buttons that share this name,
    // which is enough to bring up the question.
    p->findChild<QToolButton *>(u"botonCerrarSesion"_s)->click();
    QWidget *confirmar = nullptr;
    // The confirmation is looked for among the application's top-level windows, not below the
    // page. Visibility is checked as well as the name, so a hidden window with the same name is
    // passed over.
    esperarHasta([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == u"tvxConfirmarAccion"_s)
                confirmar = w;
        return confirmar != nullptr;
    });
    return confirmar;
}

} // namespace render_cuenta
