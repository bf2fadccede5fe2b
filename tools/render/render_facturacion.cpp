// The invoicing page: the settings form with its warning, the sales to invoice (one cancelled),
// the history with an uncertain invoice opened, both confirmations and the date-range picker,
// against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "escena_demo.h"
#include "pages/facturacion/configuracion_fiscal_tab.h"
#include "pages/facturacion/dialogos_factura.h"
#include "pages/facturacion/facturacion_page.h"
#include "pages/facturacion/generar_factura_tab.h"
#include "pages/facturacion/historial_facturas_tab.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_facturacion {

using tvx::render::Escenario;

namespace {

using render::dialogoAbierto;
using render::esperarHasta;

// The identity fields are filled in, yet datos_completos is false, which is the state that goes
// with the form's warning. The 0.16 rate agrees with the 1.16 divisor used in factura().
Json configuracion()
{
    return Json{{"rfc", "TRU950101AB1"},     {"razon_social", "Refaccionaria Ruiz"},
                {"tasa_iva_default", 0.16},  {"pac_provider", "facturama"},
                {"pac_tiene_api_key", true}, {"pac_modo_pruebas", true},
                {"serie_factura", "A"},      {"folio_factura_actual", 41},
                {"datos_completos", false},  {"zona_horaria", "America/Mexico_City"},
                {"codigo_postal", "06600"}};
}

Json catalogos()
{
    return Json{{"regimenes_fiscales",
                 Json{{"601", "General de Ley Personas Morales"},
                      {"612", "Personas Físicas con Actividades Empresariales y Profesionales"},
                      {"626", "Régimen Simplificado de Confianza"}}}};
}

// Builds a sale without lines. The state defaults to completada, so only the cancelled one has to
// name it, and a null customer leaves the key out.
Json venta(const char *id, const char *folio, const char *cliente, double total, const char *fecha,
           const char *estado = "completada")
{
    Json v{{"id_venta", id},   {"folio_display", folio}, {"total", total},
           {"estado", estado}, {"fecha_venta", fecha},   {"detalles", Json::array()}};
    if (cliente)
        v["nombre_cliente"] = cliente;
    return v;
}

// Runs from newest to oldest over two days, with one sale lacking a customer and one cancelled.
Json ventas()
{
    return Json::array({
        venta("V1", "V-1042", "Taller Mecánico Ruiz", 1240.5, "2024-05-01T18:30:00Z"),
        venta("V2", "V-1041", nullptr, 515.0, "2024-05-01T17:05:00Z"),
        venta("V3", "V-1040", "Transportes del Bajío, S.A. de C.V.", 3890.0, "2024-04-30T22:10:00Z",
              "cancelada"),
        venta("V4", "V-1039", "Refaccionaria Chava", 260.0, "2024-04-30T16:40:00Z"),
    });
}

// Splits a total that includes tax. The subtotal is rounded to cents and the tax is the remainder,
// so the two add up to the total: 1240.5 / 1.16 gives 1069.40, leaving 171.10. The sale folio is
// V-10 followed by the number, so 43 gives V-1043 and the number should keep two digits.
Json factura(const char *id, int folio, const char *cliente, double total, const char *estado)
{
    Json f{{"id_factura", id},
           {"folio_venta_display", "V-10" + std::to_string(folio)},
           {"serie", "A"},
           {"folio", folio},
           {"rfc_receptor", "XAXX010101000"},
           {"razon_social_receptor", cliente},
           {"subtotal", std::round(total / 1.16 * 100) / 100},
           {"total_descuento", 0},
           {"total_iva", total - std::round(total / 1.16 * 100) / 100},
           {"total", total},
           {"estado", estado},
           {"fecha_creacion", "2024-05-01T18:35:00Z"}};
    // Only stamped invoices get a fiscal id, and they share the same one. The std::string makes
    // this compare text and not pointers.
    if (std::string(estado) == "timbrada")
        f["uuid_fiscal"] = "6F1E2A3B-8C4D-4E5F-9A0B-1C2D3E4F5A6B";
    return f;
}

// The order matters, because the history renders pick cards by position: 0 is the uncertain
// invoice and 1 is the stamped one whose cancellation is in progress.
Json facturas()
{
    Json ambigua = factura("F3", 43, "Taller Mecánico Ruiz", 1240.5, "error");
    ambigua["es_error_ambiguo"] = true;
    ambigua["mensaje_error"] = "Tiempo de espera agotado con el PAC";
    Json pendiente = factura("F2", 42, "Transportes del Bajío, S.A. de C.V.", 8890.0, "timbrada");
    pendiente["estado_cancelacion_pac"] = "en_proceso";
    return Json::array({ambigua, pendiente,
                        factura("F1", 41, "Refaccionaria Chava", 260.0, "timbrada"),
                        factura("F0", 40, "Público en general", 95.0, "cancelada")});
}

ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor =
        (new Escenario(ventana, {.zonaHoraria = kZonaPorDefecto}))->servidor();
    servidor.responder("GET", "/facturacion/empresa/12", Respuesta::json(configuracion()));
    servidor.responder("GET", "/facturacion/catalogos", Respuesta::json(catalogos()));
    // The anchors limit this reply to the exact path, so a longer one such as /ventas/12/5 doesn't
    // receive the list.
    servidor.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas()));
    servidor.responder("GET", "/facturacion/12", Respuesta::json(facturas()));
    return servidor;
}

// Opens the page on a tab; 0 is taken to be the one already showing, so no switch is made. It
// doesn't wait for data, because each tab is ready at a different sign and the callers test for
// their own.
FacturacionPage *pagina(QWidget *ventana, int pestana)
{
    prepararEscena(ventana);
    ventana->resize(1280, 900);
    auto *p = new FacturacionPage(u"12"_s, ventana);
    p->resize(ventana->size());
    p->show();
    if (pestana != 0)
        p->pestanas()->mostrarPestana(pestana);
    return p;
}

// Waits for the tab to exist and then for its cards. The pointer can still be null if the wait
// runs out.
HistorialFacturasTab *historial(QWidget *ventana)
{
    FacturacionPage *p = pagina(ventana, 2);
    esperarHasta([p] { return p->historial() && !p->historial()->tarjetas().isEmpty(); });
    return p->historial();
}

} // namespace

TVX_RENDER(facturacion_configuracion)
{
    FacturacionPage *p = pagina(ventana, 0);
    // The first call returns the tab and the second its loaded settings; both must be there before
    // the form is worth drawing.
    esperarHasta([p] { return p->configuracion() && p->configuracion()->configuracion(); });
    return p;
}

TVX_RENDER(facturacion_generar)
{
    FacturacionPage *p = pagina(ventana, 1);
    esperarHasta([p] { return p->generar() && !p->generar()->tarjetas().isEmpty(); });
    return p;
}

TVX_RENDER(facturacion_historial)
{
    HistorialFacturasTab *h = historial(ventana);
    if (h)
        h->tarjetas().value(0).tarjeta->establecerExpandida(true);
    // historial() returns only the tab, so the page is looked up again to render it whole.
    return ventana->findChild<FacturacionPage *>();
}

TVX_RENDER(facturacion_dialogo_cancelar)
{
    HistorialFacturasTab *h = historial(ventana);
    h->tarjetas().value(1).tarjeta->establecerExpandida(true);
    // Not every card need have a cancel button, so the first one that does is used. Stopping there
    // keeps it to one dialog.
    for (const auto &t : h->tarjetas())
        if (t.cancelar) {
            t.cancelar->click();
            break;
        }
    return dialogoAbierto<DialogoCancelarFactura>(h);
}

TVX_RENDER(facturacion_dialogo_no_timbrada)
{
    HistorialFacturasTab *h = historial(ventana);
    // The card isn't expanded first: click() needs an enabled button, not a visible one.
    h->tarjetas().value(0).confirmar->click();
    return dialogoAbierto<DialogoConfirmarNoTimbrada>(h);
}

TVX_RENDER(facturacion_rango_fechas)
{
    FacturacionPage *p = pagina(ventana, 1);
    // The range button belongs to the tab itself, so there is no need to wait for the sales cards.
    esperarHasta([p] { return p->generar() != nullptr; });
    p->generar()->botonRango()->click();
    auto *d = dialogoAbierto<DialogoRangoFechas>(p->generar());
    // Selecting a date also turns the calendar to April 2024. Otherwise it could open on the
    // current month and the picture would change with the day it is made.
    d->calendario()->setSelectedDate(QDate(2024, 4, 15));
    // The two picks are the ends of the range, 1 to 15 April, start first.
    d->elegirDia(QDate(2024, 4, 1));
    d->elegirDia(QDate(2024, 4, 15));
    return d;
}

} // namespace render_facturacion
