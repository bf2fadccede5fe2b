// The deliveries page: the board wide and narrow, both card dialogs and the new-delivery form,
// against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/widgets/pestanas_frescas.h"
#include "escena_demo.h"
#include "pages/entregas/dialogos_entrega.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "pages/entregas/tablero_entregas.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_entregas {

using tvx::render::Escenario;

namespace {

using render::dialogoAbierto;
using render::esperarHasta;

// Builds one delivery with the keys the cards read. The sale id is derived from the delivery id,
// so D1 gives VD1. The customer and both courier values are optional, and a null pointer leaves
// its key out.
Json entrega(const char *id, const char *folio, const char *estado, const char *cliente,
             double total, const char *repartidor = nullptr, const char *idRepartidor = nullptr)
{
    Json e{{"id_entrega", id},     {"id_venta", std::string("V") + id},
           {"folio", folio},       {"estado", estado},
           {"total_venta", total}, {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
    // The test is needed: building a JSON string from a null char pointer is undefined behaviour.
    if (cliente)
        e["nombre_cliente"] = cliente;
    if (repartidor)
        e["nombre_repartidor"] = repartidor;
    if (idRepartidor)
        e["id_repartidor"] = idRepartidor;
    return e;
}

// Two deliveries are por_surtir, one is en_camino and two are entregado, the same 2, 1 and 2 that
// the summary reply in prepararEscena() gives. Change both together or the figures stop matching
// the cards.
Json entregasTienda()
{
    Json a = entrega("D1", "V-1042", "por_surtir", "Taller Mecánico Ruiz", 1240.5);
    a["direccion_entrega"] = "Av. Juárez 120, Col. Centro, Guadalajara";
    // D2 has a courier name but no courier id, and no customer.
    Json b = entrega("D2", "V-1041", "por_surtir", nullptr, 515, "Juan Pérez");
    b["requiere_cobro"] = true;
    // The amount to collect, 560, differs from the sale total of 515, so the picture shows which
    // of the two a card prints.
    b["monto_a_cobrar"] = 560;
    Json c = entrega("D3", "V-1039", "en_camino", "Refaccionaria Chava", 260, "Luis Ortega", "U7");
    c["direccion_entrega"] = "Calle Morelos 45, Zapopan";
    Json d = entrega("D4", "V-1030", "entregado", "Transportes del Bajío, S.A. de C.V.", 3890,
                     "Luis Ortega", "U7");
    d["requiere_cobro"] = true;
    d["monto_a_cobrar"] = 3890;
    Json e = entrega("D5", "V-1028", "entregado", "Ana Ruiz", 780, "Juan Pérez");
    e["requiere_cobro"] = true;
    // D5 is already collected, while D4 still has its 3890 to collect, so the two entregado cards
    // differ.
    e["cobrado"] = true;
    e["monto_cobrado"] = 780;
    return Json::array({a, b, c, d, e});
}

// Builds the sales offered by the new-delivery form. The lines are filler that only sets their
// number: V1 has three lines of 10 although its total is 1240.5, as totals are passed in and not
// summed.
Json ventasTienda()
{
    const auto venta = [](const char *id, const char *folio, const char *cliente, double total,
                          int lineas) {
        Json detalles = Json::array();
        for (int i = 0; i < lineas; ++i)
            detalles.push_back(Json{{"id_detalle", std::to_string(i)},
                                    {"id_producto", "p"},
                                    {"nombre_producto", "Balata"},
                                    {"cantidad", 1},
                                    {"precio_unitario", 10},
                                    {"subtotal", 10}});
        Json v{{"id_venta", id},
               {"folio_display", folio},
               {"total", total},
               {"fecha_venta", "2024-05-01T18:30:00Z"},
               {"detalles", detalles}};
        if (cliente)
            v["nombre_cliente"] = cliente;
        return v;
    };
    return Json::array({venta("V1", "V-1042", "Taller Mecánico Ruiz", 1240.5, 3),
                        venta("V2", "V-1041", nullptr, 515, 1),
                        venta("V3", "V-1040", "Refaccionaria Chava", 3890, 2)});
}

// Scripts the replies the page needs and returns the server, which belongs to the scene created
// here under the window. It must run before the page is constructed.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    servidor.responder("GET", "/entregas/12", Respuesta::json(entregasTienda()));
    // U7 is the courier id carried by D3 and D4. U5 leaves out es_repartidor, so both shapes of
    // the record are covered.
    servidor.responder(
        "GET", "/entregas/repartidores/12",
        Respuesta::json(Json::array(
            {Json{{"id_usuario", "U7"},
                  {"nombre", "Luis Ortega"},
                  {"es_repartidor", true},
                  {"entregas_activas", 2}},
             Json{{"id_usuario", "U5"}, {"nombre", "Ana Ruiz"}, {"entregas_activas", 0}}})));
    servidor.responder(
        "GET", "/entregas/resumen/12",
        Respuesta::json(Json{{"por_surtir", 2}, {"en_camino", 1}, {"entregadas_hoy", 2}}));
    // The 1340 is the 560 of D2 plus the 780 of D5, the two deliveries that name Juan Pérez.
    servidor.responder("GET", "/entregas/12/cobros-pendientes",
                       Respuesta::json(Json::array({Json{{"nombre", "Juan Pérez"},
                                                         {"es_externo", true},
                                                         {"cantidad_entregas", 2},
                                                         {"monto_total", 1340}}})));
    servidor.responder("GET", "/ventas/12", Respuesta::json(ventasTienda()));
    return servidor;
}

// Opens the page at the given width; 1280 is the wide board and 800 the narrow one.
EntregasPage *pagina(QWidget *ventana, int ancho = 1280)
{
    prepararEscena(ventana);
    ventana->resize(ancho, 900);
    auto *p = new EntregasPage(u"12"_s, ventana);
    p->resize(ventana->size());
    p->show();
    esperarHasta([p] { return !p->cargando(); });
    // A second wait is needed because the end of loading doesn't mean that cards exist yet.
    esperarHasta([p] { return !p->findChildren<TarjetaEntrega *>().isEmpty(); });
    p->tablero(); // the first cards of every column, which the page builds over a few turns
    return p;
}

// Finds a card by its delivery id. It returns null when there is none, and the dialog renders use
// the result directly, so their ids must stay in entregasTienda().
TarjetaEntrega *tarjeta(EntregasPage *p, const QString &id)
{
    for (TarjetaEntrega *t : p->findChildren<TarjetaEntrega *>())
        if (t->entrega().idEntrega == id)
            return t;
    return nullptr;
}

} // namespace

TVX_RENDER(entregas_tablero)
{
    return pagina(ventana);
}

TVX_RENDER(entregas_tablero_800)
{
    return pagina(ventana, 800);
}

TVX_RENDER(entregas_dialogo_asignar)
{
    EntregasPage *p = pagina(ventana);
    // D2 is used because it already names a courier, which fits a button that reassigns.
    tarjeta(p, u"D2"_s)->boton(u"Reasignar"_s)->click();
    return dialogoAbierto<DialogoAsignarRepartidor>(p);
}

TVX_RENDER(entregas_dialogo_cobro)
{
    EntregasPage *p = pagina(ventana);
    // D4 is delivered with its money still to be collected; D5 would not do, being marked cobrado.
    tarjeta(p, u"D4"_s)->boton(u"Confirmar cobro"_s)->click();
    return dialogoAbierto<DialogoConfirmarCobro>(p);
}

TVX_RENDER(entregas_nueva)
{
    EntregasPage *p = pagina(ventana);
    // The tab is shown before its view is fetched, and the view is then used without a null check.
    p->pestanas()->mostrarPestana(1);
    NuevaEntregaView *v = p->nuevaEntrega();
    // Waiting for a non-empty list as well as the end of loading matters, because constFirst()
    // must not be called on an empty list.
    esperarHasta([v] { return !v->cargandoVentas() && !v->ventas().isEmpty(); });
    v->elegirVenta(v->ventas().constFirst());
    v->cobroContraEntrega()->setChecked(true);
    return p;
}

} // namespace render_entregas
