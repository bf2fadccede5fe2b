// The PIN sign-in of a paired PC and the paired-devices page, against a fake server of their own.
#include "registro_render.h"

#include "core/network/auth_session.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/campo_texto.h"
#include "escena_demo.h"
#include "pages/auth/pin_login_page.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/dispositivos_page.h"

#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_dispositivos {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// The server and the isolated stores live as long as the window they are drawn in.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    // The fixed zone keeps the dates in the device list the same on any machine.
    return (new Escenario(ventana, {.zonaHoraria = u"America/Mexico_City"_s}))->servidor();
}

// Builds the PIN page for device 7, the id that the user route must also carry. The caller chooses
// the answer for the user list, so the same function serves the good scene and both failures. A
// sign-in is always refused with a 401.
PinLoginPage *paginaPin(QWidget *ventana, const Respuesta &usuarios)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    servidor.responder("GET", "/dispositivos/7/usuarios", usuarios);
    servidor.responder("POST", "/dispositivos/pin-login",
                       Respuesta::error(401, u"PIN incorrecto"_s));
    // The callbacks do nothing: no scene here gets past the sign-in, so there is nowhere to go.
    auto *pagina = new PinLoginPage(
        u"7"_s, u"s"_s, u"Caja 1"_s, [](const UsuarioActual &) {}, [] {});
    render::llenarVentana(ventana, pagina);
    // Waits for the load to end, whether with users or with an error, since two scenes count on
    // the latter.
    esperarHasta([&] { return !pagina->cargando(); });
    return pagina;
}

// The second name is very long on purpose within this list, so that the layout of the user buttons
// is seen under strain. The id 1 is the one acceso_pin_error relies on for its button name.
Json usuariosPin()
{
    return Json::array(
        {Json{{"id_usuario", "1"}, {"nombre", "Ana Torres"}},
         Json{{"id_usuario", "2"},
              {"nombre", "María Guadalupe de los Ángeles Hernández Villaseñor y Montenegro"}},
         Json{{"id_usuario", "3"}, {"nombre", "Luis Pérez"}}});
}

// The three devices cover the states of a card: in use, never used (a null last use) and revoked.
// Only the third has a value in revocado_en, and null is what marks the others as active.
DispositivosPage *paginaDispositivos(QWidget *ventana)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    servidor.responder(
        "GET", "/dispositivos/12",
        Respuesta::json(Json::array({Json{{"id_dispositivo", "1"},
                                          {"nombre", "Caja 1"},
                                          {"creado_en", "2026-01-10T15:00:00"},
                                          {"ultimo_uso_en", "2026-03-05T17:42:00"},
                                          {"revocado_en", nullptr}},
                                     Json{{"id_dispositivo", "2"},
                                          {"nombre", "Tableta mostrador"},
                                          {"creado_en", "2026-02-01T15:00:00"},
                                          {"ultimo_uso_en", nullptr},
                                          {"revocado_en", nullptr}},
                                     Json{{"id_dispositivo", "3"},
                                          {"nombre", "Caja vieja de bodega"},
                                          {"creado_en", "2025-11-01T15:00:00"},
                                          {"ultimo_uso_en", "2026-02-20T20:10:00"},
                                          {"revocado_en", "2026-03-02T18:05:00"}}})));
    // Pairing answers with the new device and its secret, which is what separates this from the
    // scene whose code never arrives. The name agrees with the one typed in dispositivos_secreto.
    servidor.responder("POST", "/dispositivos/emparejar",
                       Respuesta::json(Json{{"id_dispositivo", "4"},
                                            {"nombre", "Caja 2"},
                                            {"secreto", "k7Qe-93Xa-PbZ2-1mVt-Hs8w-Lr4c"}}));
    auto *pagina = new DispositivosPage(u"12"_s, u"Refaccionaria El Pistón"_s);
    render::llenarVentana(ventana, pagina);
    pagina->show(); // its first showing starts the load
    // cargando() alone is not enough, as it can be false before the load has begun. The list has
    // three devices, so at least one card must appear.
    esperarHasta([&] { return !pagina->cargando() && !pagina->tarjetas().isEmpty(); });
    return pagina;
}

} // namespace

TVX_RENDER(acceso_pin_usuarios)
{
    return paginaPin(ventana, Respuesta::json(usuariosPin()));
}

TVX_RENDER(acceso_pin_error)
{
    PinLoginPage *pagina = paginaPin(ventana, Respuesta::json(usuariosPin()));
    // The button name ends in the user's id, so this picks Ana Torres. A user has to be chosen
    // before the PIN is typed.
    pagina->findChild<QPushButton *>(u"usuario_1"_s)->click();
    pagina->findChild<QLineEdit *>(u"campoPin"_s)->setText(u"123456"_s);
    pagina->findChild<QPushButton *>(u"botonEntrar"_s)->click();
    // The refusal comes through the event loop; the picture is taken once the check is over and
    // the 401 has been handled.
    esperarHasta([&] { return !pagina->verificando(); });
    return pagina;
}

TVX_RENDER(acceso_pin_no_autorizado)
{
    // The user list itself is refused here, unlike acceso_pin_error, where the list loads and only
    // the PIN is turned down.
    return paginaPin(ventana, Respuesta::error(401, u"Dispositivo revocado"_s));
}

TVX_RENDER(acceso_pin_sin_conexion)
{
    // A 500 instead of a 401, so the page can tell a server failure from a device that is no
    // longer accepted.
    return paginaPin(ventana, Respuesta::error(500, u"x"_s));
}

TVX_RENDER(dispositivos_lista)
{
    return paginaDispositivos(ventana);
}

TVX_RENDER(dispositivos_emparejar)
{
    DispositivosPage *pagina = paginaDispositivos(ventana);
    pagina->findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
    DialogoEmparejar *dialogo = nullptr;
    // The dialog is searched for below the page and the pointer kept by the assignment, so the
    // wait ends as soon as it exists. Nothing is typed, so it is drawn in its first step.
    esperarHasta([&] { return (dialogo = pagina->findChild<DialogoEmparejar *>()) != nullptr; });
    return dialogo;
}

TVX_RENDER(dispositivos_secreto)
{
    DispositivosPage *pagina = paginaDispositivos(ventana);
    pagina->findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
    DialogoEmparejar *dialogo = nullptr;
    esperarHasta([&] { return (dialogo = pagina->findChild<DialogoEmparejar *>()) != nullptr; });
    // The name is set before the click because the dialog sends it with the request.
    dialogo->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 2"_s);
    dialogo->findChild<QPushButton *>(u"botonEmparejar"_s)->click();
    // datos() has a value only after the pairing answer is in, and the secret is drawn from that
    // answer.
    esperarHasta([&] { return dialogo->datos().has_value(); });
    return dialogo;
}

// A pairing whose answer was lost, shown by the reload: paired without its code reaching this PC.
TVX_RENDER(dispositivos_emparejado_sin_codigo)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    // The flag is shared by both handlers below and has to outlive this function, as the server
    // may still call them afterwards. Each lambda therefore holds its own shared_ptr and not a
    // reference to a local.
    auto emparejado = std::make_shared<bool>(false);
    // Pairing has an effect here, unlike the fixed answer of the other scenes: it raises the flag
    // that the list route reads.
    servidor.responderCon("POST", "/dispositivos/emparejar", [emparejado](const Solicitud &) {
        *emparejado = true;
        return Respuesta::json(Json{{"id_dispositivo", "4"}, {"nombre", "Caja 2"}});
    });
    // The list is made anew on each request. Before the pairing it has only Caja 1; after it, Caja
    // 2 appears as well with id 4.
    servidor.responderCon("GET", "/dispositivos/12", [emparejado](const Solicitud &) {
        Json lista = Json::array({Json{{"id_dispositivo", "1"},
                                       {"nombre", "Caja 1"},
                                       {"creado_en", "2026-01-10T15:00:00"},
                                       {"ultimo_uso_en", nullptr},
                                       {"revocado_en", nullptr}}});
        if (*emparejado)
            lista.push_back(Json{{"id_dispositivo", "4"},
                                 {"nombre", "Caja 2"},
                                 {"creado_en", "2026-03-06T15:00:00"},
                                 {"ultimo_uso_en", nullptr},
                                 {"revocado_en", nullptr}});
        return Respuesta::json(lista);
    });
    auto *pagina = new DispositivosPage(u"12"_s, u"Refaccionaria El Pistón"_s);
    render::llenarVentana(ventana, pagina);
    pagina->show();
    // The first load must finish while the flag is still false, so the page starts out knowing
    // only Caja 1.
    esperarHasta([&] { return !pagina->cargando() && !pagina->tarjetas().isEmpty(); });
    pagina->findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
    DialogoEmparejar *dialogo = nullptr;
    esperarHasta([&] { return (dialogo = pagina->findChild<DialogoEmparejar *>()) != nullptr; });
    dialogo->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 2"_s);
    // Changed only now, after the first load, so the list is not affected by it. The pairing is
    // applied on the server, which raises the flag, but the connection is closed before the dialog
    // gets an answer.
    servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
    dialogo->findChild<QPushButton *>(u"botonEmparejar"_s)->click();
    // This becomes non-empty once a reload has shown a device that was paired without its code,
    // which here is Caja 2.
    esperarHasta([&] { return !dialogo->emparejadosSinCodigo().isEmpty(); });
    // Put back to normal so that requests made while the picture is taken are answered again.
    servidor.fijarEntrega(ServidorFalso::Entrega::normal);
    return dialogo;
}

} // namespace render_dispositivos
