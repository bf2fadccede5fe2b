// The users page with its dialogs, and the audit log, against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "escena_demo.h"
#include "pages/auditoria/bitacora_auditoria_page.h"
#include "pages/usuarios/dialogos_usuario.h"
#include "pages/usuarios/tarjeta_usuario.h"
#include "pages/usuarios/usuarios_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_usuarios {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// The defaults describe an active user with a password and no PIN. A provisional address implies
// that there is no password, so tiene_password is derived from it and the two cannot contradict
// each other.
Json usuario(const char *id, const char *nombre, const char *email, const char *rol,
             bool activo = true, bool pin = false, bool provisional = false)
{
    return Json{{"id_usuario", id}, {"nombre", nombre},
                {"email", email},   {"rol", rol},
                {"activo", activo}, {"tiene_password", !provisional},
                {"tiene_pin", pin}, {"correo_provisional", provisional}};
}

// Position and number both matter: paginaUsuarios() waits for exactly five cards, and the dialogs
// below act on index 1, which is U2. The others cover the uncommon cases: U3 has a PIN and a
// provisional address, U4 is inactive with a long name, and U5 has a long address.
Json usuariosTienda()
{
    return Json::array({
        usuario("U1", "Dora Villaseñor", "dora@elpiston.mx", "administrador"),
        usuario("U2", "Ana Ruiz", "ana.ruiz@elpiston.mx", "cajero", true, true),
        usuario("U3", "Beto Manzanares", "sin-correo-u3@tovaral.local", "almacenista", true, true,
                true),
        usuario("U4", "Carmen de la Garza Hinojosa Valenzuela", "carmen@elpiston.mx", "cajero",
                false),
        usuario("U5", "Eduardo Solís", "eduardo.solis.mostrador.sucursal.norte@elpiston.mx",
                "cajero"),
    });
}

// Entries run from newest to oldest. The last two are incomplete: one has no nombre_actor and an
// empty detalle, the other has no detalle key, so the page is drawn with absent fields as well as
// full ones.
Json bitacoraTienda()
{
    return Json::array({
        Json{{"nombre_actor", "Dora Villaseñor"},
             {"accion", "usuario.rol_cambiado"},
             {"detalle", "Ana Ruiz: cajero → almacenista"},
             {"creado_en", "2024-05-01T18:30:00Z"}},
        Json{{"nombre_actor", "Dora Villaseñor"},
             {"accion", "producto.precio_actualizado"},
             {"detalle", "Balata delantera BD-220: $480.00 → $515.00"},
             {"creado_en", "2024-05-01T17:05:00Z"}},
        Json{{"nombre_actor", "Ana Ruiz"},
             {"accion", "venta.cancelada"},
             {"detalle", "Venta #1042"},
             {"creado_en", "2024-05-01T16:44:00Z"}},
        Json{{"accion", "2fa.activado"}, {"detalle", ""}, {"creado_en", "2024-04-30T22:10:00Z"}},
        Json{{"nombre_actor", "Sistema"},
             {"accion", "respaldo.generado"},
             {"creado_en", "2024-04-30T09:00:00Z"}},
    });
}

// The server and the isolated stores live as long as the window they are drawn in.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    servidor.responder("GET", "/usuarios/12", Respuesta::json(usuariosTienda()));
    servidor.responder("GET", "/auditoria/12", Respuesta::json(bitacoraTienda()));
    // Deleting U2 is refused with a 409, which is what usuarios_eliminar_rechazado draws.
    servidor.responder("DELETE", "/usuarios/U2", Respuesta::error(409, u"tiene ventas"_s));
    return servidor;
}

// Window and page get the same size by hand, because no layout ties one to the other.
UsuariosPage *paginaUsuarios(QWidget *ventana, QSize tamano = QSize(1280, 900))
{
    prepararEscena(ventana);
    ventana->resize(tamano);
    auto *pagina = new UsuariosPage(u"12"_s, u"Refaccionaria El Pistón"_s, ventana);
    pagina->resize(tamano);
    pagina->show();
    // Being idle is not enough, as that may also hold before the cards are built. The 5 is the
    // number of users in usuariosTienda().
    esperarHasta([&] { return !pagina->cargando() && pagina->tarjetas().size() == 5; });
    return pagina;
}

// Presses a card's button as a user would, so the page's own handlers run. The button is found by
// its "accion" property and not by its text or place; a value that no button carries presses
// nothing. The card index starts at 0 and must exist.
void accion(UsuariosPage *pagina, int tarjeta, const char *valor)
{
    for (QToolButton *b : pagina->tarjetas().at(tarjeta)->botonesAccion())
        if (b->property("accion").toString() == QLatin1StringView(valor))
            b->click();
}

// Finds the dialog by its class among the page's descendants, so it must have the page as an
// ancestor. The result is null if no such dialog exists once the wait is over.
template <class D> D *dialogoAbierto(UsuariosPage *pagina)
{
    // A dialog can exist before it is shown, so visibility is checked too.
    esperarHasta([&] { return pagina->findChild<D *>() && pagina->findChild<D *>()->isVisible(); });
    return pagina->findChild<D *>();
}

} // namespace

TVX_RENDER(usuarios_tarjetas)
{
    return paginaUsuarios(ventana);
}

TVX_RENDER(usuarios_estrecho)
{
    return paginaUsuarios(ventana, QSize(1000, 1300));
}

TVX_RENDER(usuarios_eliminar_rechazado)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    accion(pagina, 1, TarjetaUsuario::eliminar);
    // Declared outside the lambda, which captures it by reference, so the dialog found during the
    // wait can be used after it.
    QDialog *confirmacion = nullptr;
    esperarHasta([&] {
        // The confirmation is looked up by object name: it is sought as a plain QDialog, a type
        // too general for dialogoAbierto() to tell it from other dialogs.
        confirmacion = pagina->findChild<QDialog *>(u"tvxConfirmarEliminar"_s);
        return confirmacion && confirmacion->isVisible();
    });
    // accept() closes the dialog with the accepted result, without looking for its button.
    if (confirmacion)
        confirmacion->accept();
    // The refusal comes back from the server later, so the page is returned only when its message
    // bar is there.
    esperarHasta([&] { return barraActual(pagina) != nullptr; });
    return pagina;
}

TVX_RENDER(usuarios_dialogo_nuevo)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    pagina->botonNuevo()->click();
    auto *d = dialogoAbierto<DialogoNuevoUsuario>(pagina);
    d->campoNombre()->establecerTexto(u"Lupita Ortega"_s);
    d->campoPin()->establecerTexto(u"12345"_s);
    d->casillaAcceso()->setChecked(true);
    // Create is pressed with the access box ticked and no e-mail entered, so the dialog is drawn
    // as that attempt leaves it. The fields are filled first because the click works with what
    // they hold.
    d->botonCrear()->click();
    return d;
}

TVX_RENDER(usuarios_dialogo_nuevo_admin)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    pagina->botonNuevo()->click();
    auto *d = dialogoAbierto<DialogoNuevoUsuario>(pagina);
    d->campoNombre()->establecerTexto(u"Jorge Treviño"_s);
    d->campoRol()->combo()->setCurrentIndex(2);
    // QComboBox emits activated only when a person picks an entry, not on setCurrentIndex(), so it
    // is emitted by hand for handlers tied to that signal. Both calls must use the same index.
    emit d->campoRol()->combo()->activated(2);
    d->campoEmail()->establecerTexto(u"jorge@elpiston.mx"_s);
    return d;
}

TVX_RENDER(usuarios_dialogo_editar)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    // Card 1 is U2, an active cashier who already has a PIN.
    accion(pagina, 1, TarjetaUsuario::editar);
    return dialogoAbierto<DialogoEditarUsuario>(pagina);
}

TVX_RENDER(usuarios_dialogo_pin)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    accion(pagina, 1, TarjetaUsuario::configurarPin);
    auto *d = dialogoAbierto<DialogoPinUsuario>(pagina);
    d->campoPin()->establecerTexto(u"4821"_s);
    d->botonGuardar()->click();
    return d;
}

TVX_RENDER(usuarios_dialogo_resetear)
{
    UsuariosPage *pagina = paginaUsuarios(ventana);
    accion(pagina, 1, TarjetaUsuario::resetearPassword);
    auto *d = dialogoAbierto<DialogoResetearPassword>(pagina);
    // The password is set before either button is pressed, so both clicks act on a filled field.
    d->campoPassword()->establecerTexto(u"refacciones"_s);
    d->botonVer()->click();
    d->botonResetear()->click();
    return d;
}

TVX_RENDER(bitacora_auditoria)
{
    prepararEscena(ventana);
    ventana->resize(1280, 800);
    auto *pagina = new BitacoraAuditoriaPage(u"12"_s, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    // Any row will do here, unlike the fixed count of the users page, so entries can be added to
    // bitacoraTienda() without touching this wait.
    esperarHasta([&] { return !pagina->cargando() && !pagina->filas().isEmpty(); });
    return pagina;
}

} // namespace render_usuarios
