// This PC's settings in both printer modes, and the operator's panel: loaded and restricted.
#include "registro_render.h"

#include "core/plataforma/preferencias.h"
#include "core/utils/json.h"
#include "escena_demo.h"
#include "pages/admin/panel_super_admin_page.h"
#include "pages/configuracion/configuracion_page.h"
#include "servidor_falso.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_administracion {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// The server and the isolated stores live as long as the window they are drawn in.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    return (new Escenario(ventana))->servidor();
}

// Makes 24 companies whose fields vary with the remainder of `i`, so the table shows its gaps
// without random data: the e-mail is null at 3, 10 and 17, and the last access at 2, 8, 14 and 20.
// From 5 on the names repeat with the number added, so 7 gives "Frenos y Clutch Mora 7". The month
// runs from 1 to 9, which is why a fixed "0" before it is enough.
Json panelEmpresas()
{
    const char *nombres[] = {"Refaccionaria El Pistón", "Autopartes Díaz", "Frenos y Clutch Mora",
                             "Refacciones del Bajío", "Taller Hermanos Ruiz"};
    Json lista = Json::array();
    for (int i = 0; i < 24; ++i)
        lista.push_back(Json{
            {"id_empresa", i + 1},
            {"nombre", std::string(nombres[i % 5]) + (i >= 5 ? " " + std::to_string(i) : "")},
            {"email_admin", i % 7 == 3 ? Json() : Json("admin" + std::to_string(i) + "@correo.mx")},
            {"fecha_registro", "2024-0" + std::to_string(1 + i % 9) + "-15T18:00:00Z"},
            {"numero_usuarios", 1 + (i * 7) % 40},
            {"ultimo_acceso", i % 6 == 2 ? Json() : Json("2025-03-01T16:30:00Z")}});
    return lista;
}

// Three errors of different shape: one repeated with every field, one seen a single time, whose
// first and last dates are equal, and one without "ruta" or "mensaje".
Json panelErrores()
{
    return Json::array(
        {Json{{"id_error", 1},
              {"origen", "cliente_escritorio"},
              {"tipo_excepcion", "StateError"},
              {"ruta", "/ventas"},
              {"mensaje", "Bad state: el carrito cambió mientras se enviaba la venta"},
              {"veces", 14},
              {"primera_vez", "2025-02-27T10:00:00Z"},
              {"ultima_vez", "2025-03-01T10:00:00Z"}},
         Json{{"id_error", 2},
              {"origen", "servidor"},
              {"tipo_excepcion", "TimeoutError"},
              {"ruta", "/facturacion/generar"},
              {"mensaje", "El proveedor de timbrado no respondió a tiempo"},
              {"veces", 1},
              {"primera_vez", "2025-03-01T09:00:00Z"},
              {"ultima_vez", "2025-03-01T09:00:00Z"}},
         Json{{"id_error", 3},
              {"origen", "cliente_escritorio"},
              {"tipo_excepcion", "FormatException"},
              {"veces", 3},
              {"primera_vez", "2025-03-01T08:00:00Z"},
              {"ultima_vez", "2025-03-01T08:30:00Z"}}});
}

QWidget *configuracion(QWidget *ventana, bool enRed)
{
    // Comes before the preferences are written, so that they land in the scene's own store and not
    // in the user's. The returned server is not needed, as no answers are added here.
    prepararEscena(ventana);
    if (enRed) {
        // Written before the page is created, so that the values are there whenever it reads them.
        QSettings &prefs = preferencias();
        prefs.setValue(u"printer_modo"_s, u"red"_s);
        prefs.setValue(u"printer_ip"_s, u"192.168.1.50"_s);
        prefs.setValue(u"printer_puerto"_s, 9100);
        prefs.setValue(u"printer_ancho_mm"_s, 58);
        prefs.setValue(u"printer_abrir_cajon"_s, true);
        prefs.sync();
    }
    ventana->resize(1000, enRed ? 1000 : 860);
    auto *pagina = new ConfiguracionPage(
        u"Refaccionaria El Pistón"_s, [] {}, enRed, ventana);
    // The page is a child of the window but in no layout, so it is sized by hand. With the same
    // size as the window, `main` takes it for a full page and does not shrink it to its content.
    pagina->resize(ventana->size());
    pagina->show();
    return pagina;
}

} // namespace

TVX_RENDER(configuracion_sistema)
{
    return configuracion(ventana, false);
}

TVX_RENDER(configuracion_red)
{
    return configuracion(ventana, true);
}

TVX_RENDER(panel_super_admin)
{
    ServidorFalso &servidor = prepararEscena(ventana);
    // The three answers are registered before the page is created, so its first requests already
    // find them.
    servidor.responder("GET", "/superadmin/empresas", Respuesta::json(panelEmpresas()));
    servidor.responder("GET", "/superadmin/respaldos",
                       Respuesta::json(Json{{"ultimo_respaldo_exitoso", "2025-02-28T06:00:00Z"},
                                            {"horas_desde_ultimo_exitoso", 28.4},
                                            {"ultimos_10", Json::array()}}));
    servidor.responder("GET", "/superadmin/errores", Respuesta::json(panelErrores()));
    ventana->resize(1000, 1400);
    auto *pagina = new PanelSuperAdminPage(true, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    // Without this wait the grab could catch the panel still loading. It lasts five seconds at
    // most.
    esperarHasta([&] { return !pagina->cargando(); });
    return pagina;
}

TVX_RENDER(panel_super_admin_restringido)
{
    // No scene and no answers are prepared here, and nothing is waited for: the page is made with
    // false and drawn as it first appears.
    ventana->resize(1000, 600);
    auto *pagina = new PanelSuperAdminPage(false, ventana);
    pagina->resize(ventana->size());
    pagina->show();
    return pagina;
}

} // namespace render_administracion
