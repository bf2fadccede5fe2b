// The cores tab of the warranties page: "Cobrar" with an opened sale, "Pendientes" and
// "Configurar", against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "escena_demo.h"
#include "pages/garantias/cascos_pendientes_view.h"
#include "pages/garantias/cascos_tab.h"
#include "pages/garantias/cobrar_casco_view.h"
#include "pages/garantias/config_cascos_view.h"
#include "pages/garantias/garantias_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_cascos {

using tvx::render::Escenario;

namespace {

using render::esperarHasta;

// `id` serves as both the line's and the product's identifier. The subtotal is worked out here: 2
// pieces at 2800 give 5600.
Json linea(const char *id, const char *producto, qint64 cantidad, double precio, bool requiere,
           bool yaTiene, double monto)
{
    return Json{{"id_detalle", id},
                {"id_producto", id},
                {"nombre_producto", producto},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", precio * double(cantidad)},
                {"requiere_casco", requiere},
                {"monto_casco", monto},
                {"ya_tiene_casco", yaTiene}};
}

// `total` is taken as given and not added up from `lineas`.
Json venta(const char *id, const char *folio, const char *cliente, double total, const char *fecha,
           Json lineas)
{
    Json v{{"id_venta", id},
           {"folio_display", folio},
           {"total", total},
           {"fecha_venta", fecha},
           {"detalles", std::move(lineas)}};
    // A null `cliente` leaves the key out altogether, as in sale V2, so the page also gets a sale
    // without a customer's name.
    if (cliente)
        v["nombre_cliente"] = cliente;
    return v;
}

// The first sale holds the three kinds of line: L1 requires a core that is not there yet, L2
// requires none, and L3 requires one and already has it.
Json ventas()
{
    return Json::array(
        {venta("V1", "VTA-1042", "Taller Mecánico Ruiz", 6180, "2024-05-03T17:20:00Z",
               Json::array(
                   {linea("L1", "Acumulador LTH 12V 45 Amp L-42-530", 2, 2800, true, false, 350),
                    linea("L2", "Terminal de batería bronce", 2, 90, false, false, 0),
                    linea("L3", "Alternador remanufacturado 90A", 1, 2450, true, true, 500)})),
         venta("V2", "VTA-1039", nullptr, 3120, "2024-05-02T22:05:00Z",
               Json::array({linea("L4", "Marcha Bosch 1.4 kW", 1, 3120, true, false, 400)})),
         venta(
             "V3", "VTA-1031", "Transportes del Bajío, S.A. de C.V.", 9850, "2024-04-30T15:40:00Z",
             Json::array({linea("L5", "Acumulador LTH 12V 60 Amp", 3, 3200, true, false, 350)}))});
}

// Every charge carries the same sale and product identifiers, V1 and P1; only `id_casco` tells
// them apart. A null `cliente` leaves the name out, as in `venta`.
Json cargo(const char *id, const char *producto, const char *cliente, double monto,
           const char *estado, const char *fecha)
{
    Json c{
        {"id_casco", id}, {"id_venta", "V1"}, {"id_producto", "P1"}, {"nombre_producto", producto},
        {"monto", monto}, {"estado", estado}, {"fecha_cobro", fecha}};
    if (cliente)
        c["nombre_cliente"] = cliente;
    return c;
}

// Three charges of 350, 400 and 500 add up to 1250. The summary in `prepararEscena` states those
// same figures by hand, so a change here has to be repeated there.
Json cargos()
{
    return Json::array(
        {cargo("K1", "Acumulador LTH 12V 45 Amp L-42-530", "Taller Mecánico Ruiz", 350, "pendiente",
               "2024-05-03T17:22:00Z"),
         cargo("K2", "Marcha Bosch 1.4 kW", nullptr, 400, "pendiente", "2024-05-02T22:06:00Z"),
         cargo("K3", "Alternador remanufacturado 90A", "Transportes del Bajío, S.A. de C.V.", 500,
               "pendiente", "2024-04-30T15:41:00Z")});
}

Json configs()
{
    Json lista = Json::array();
    const char *nombres[][2] = {
        {"Acumulador LTH 12V 45 Amp L-42-530", "LTH"}, {"Acumulador LTH 12V 60 Amp", "LTH"},
        {"Alternador remanufacturado 90A", "Valeo"},   {"Marcha Bosch 1.4 kW", "BOSCH"},
        {"Balata delantera cerámica", "Brembo"},       {"Filtro de aceite PH-3614", "Fram"}};
    int i = 0;
    for (const auto &n : nombres) {
        // Raised before it is used, so the products run from P1 to P6 and their prices from 1100
        // to 1600. The first four require a core, at 350 each; the last two do not and carry 0.
        ++i;
        const bool requiere = i <= 4;
        lista.push_back(Json{{"id_producto", "P" + std::to_string(i)},
                             {"nombre", n[0]},
                             {"sku", "SKU-" + std::to_string(i)},
                             {"marca", n[1]},
                             {"precio_venta", 1000 + 100 * i},
                             {"requiere_casco", requiere},
                             {"monto_casco", requiere ? 350 : 0}});
    }
    return lista;
}

// Sets up the scene and its answers, and must run before the page is created. The reference stays
// valid after the return because the scene belongs to `ventana`. "E1" is part of the paths, so it
// has to match the company that `pagina` passes to the page. The fixed zone keeps the image the
// same on any machine: 17:20 UTC is 11:20 in Mexico City.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor =
        (new Escenario(ventana, {.idEmpresa = u"E1"_s, .zonaHoraria = u"America/Mexico_City"_s}))
            ->servidor();
    servidor.responder("GET", "/cascos/resumen/E1",
                       Respuesta::json(Json{{"total_pendientes", 3},
                                            {"pasivo_pendiente", 1250},
                                            {"devueltos_mes", 14},
                                            {"perdidos_mes", 2}}));
    servidor.responder("GET", "/ventas/E1", Respuesta::json(ventas()));
    servidor.responder("GET", "/cascos/E1", Respuesta::json(cargos()));
    servidor.responder("GET", "/cascos/config/E1", Respuesta::json(configs()));
    return servidor;
}

GarantiasPage *pagina(QWidget *ventana, int subPestana)
{
    prepararEscena(ventana);
    ventana->resize(1280, 900);
    auto *p = new GarantiasPage(u"E1"_s, u"Refacciones Centro"_s, ventana);
    p->resize(ventana->size());
    p->show();
    // `cascos()` is tested first because it may still be null at this point. Figures in the
    // summary show that the tab exists and has had its answer, and only then is the inner tab
    // changed.
    esperarHasta([p] { return p->cascos() && !p->cascos()->kpis().isEmpty(); });
    // The wait may also run out, so the pointer is tested again before it is used.
    if (CascosTab *tab = p->cascos())
        tab->subPestanas()->mostrarPestana(subPestana);
    return p;
}

} // namespace

TVX_RENDER(cascos_cobrar)
{
    GarantiasPage *p = pagina(ventana, CascosTab::indiceCobrar);
    CobrarCascoView *v = p->cascos()->cobrar();
    // Not loading is not enough by itself, since that may also hold before the load begins; the
    // cards show that the sales have arrived.
    esperarHasta([v] { return !v->cargando() && !v->tarjetas().isEmpty(); });
    // Opens the first card, so its lines are in the image. The pause in `main` after the render
    // returns gives the card time to take its new height.
    v->tarjetas()[0]->establecerExpandida(true);
    return p;
}

TVX_RENDER(cascos_pendientes)
{
    GarantiasPage *p = pagina(ventana, CascosTab::indicePendientes);
    CascosPendientesView *v = p->cascos()->pendientes();
    // Waits for the charges in the same way, so that neither the loading state nor an empty list
    // is grabbed.
    esperarHasta([v] { return !v->cargando() && !v->tarjetas().isEmpty(); });
    return p;
}

TVX_RENDER(cascos_configurar)
{
    GarantiasPage *p = pagina(ventana, CascosTab::indiceConfigurar);
    ConfigCascosView *v = p->cascos()->configuracion();
    // This view lists rows instead of cards, so the rows are what shows that the answer has
    // arrived.
    esperarHasta([v] { return !v->cargando() && !v->filas().isEmpty(); });
    return p;
}

} // namespace render_cascos
