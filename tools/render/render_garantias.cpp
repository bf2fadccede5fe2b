// The warranties page: the claims list with an opened card, the verdict and resolve dialogs,
// and the registration form with its product matches, against a scripted server on loopback.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "core/utils/fechas.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/pestanas_frescas.h"
#include "escena_demo.h"
#include "pages/garantias/dialogos_rma.h"
#include "pages/garantias/garantias_page.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/nuevo_rma_view.h"
#include "pages/garantias/rma_tab.h"
#include "pages/garantias/tarjeta_rma.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_garantias {

using tvx::render::Escenario;

namespace {

using render::dialogoAbierto;
using render::esperarHasta;

// Builds a claim for one unit, with the same product id for all of them. A null customer leaves
// the key out.
Json reclamo(const char *id, const char *folio, const char *estado, const char *producto,
             const char *cliente, const char *motivo, const char *fecha)
{
    Json r{{"id_rma", id},  {"folio", folio},   {"id_producto", "P"}, {"nombre_producto", producto},
           {"cantidad", 1}, {"motivo", motivo}, {"estado", estado},   {"fecha_recepcion", fecha}};
    if (cliente)
        r["nombre_cliente"] = cliente;
    return r;
}

// The renders pick cards by position, so this order is part of the contract: 0 is the resolved
// claim with full detail, 1 is in technical review, 2 is with the supplier and 5 is approved. Add
// new claims at the end.
Json reclamosTienda()
{
    Json resuelto = reclamo("R1", "RMA-0012", "resuelta", "Alternador 12V 90A remanufacturado",
                            "Taller Mecánico Ruiz", "No carga la batería después de 2 semanas",
                            "2024-05-01T16:30:00Z");
    // Only this claim gets a supplier, a verdict, a refund and a history, so expanding it shows
    // the fullest card.
    resuelto["nombre_proveedor"] = "Autopartes del Norte";
    resuelto["dictamen"] = "Diodo del rectificador dañado de fábrica";
    resuelto["tipo_resolucion"] = "reembolso";
    resuelto["monto_reembolso"] = 2450.0;
    // The steps run in date order, starting at the claim's reception time. The last has no user
    // name, which covers an entry without an author.
    resuelto["historial"] =
        Json::array({Json{{"estado_nuevo", "recibido"},
                          {"nombre_usuario", "Ana Ruiz"},
                          {"fecha", "2024-05-01T16:30:00Z"}},
                     Json{{"estado_nuevo", "revision_tecnica"},
                          {"nombre_usuario", "Luis Peña"},
                          {"fecha", "2024-05-02T15:00:00Z"}},
                     Json{{"estado_nuevo", "aprobada"},
                          {"nombre_usuario", "Luis Peña"},
                          {"fecha", "2024-05-03T17:10:00Z"}},
                     Json{{"estado_nuevo", "resuelta"}, {"fecha", "2024-05-04T18:00:00Z"}}});
    return Json::array({
        resuelto,
        reclamo("R2", "RMA-0011", "revision_tecnica", "Bomba de gasolina eléctrica", nullptr,
                "Ruido anormal al encender", "2024-04-30T20:00:00Z"),
        reclamo("R3", "RMA-0010", "enviado_proveedor", "Marcha Bosch 1.4 kW",
                "Transportes del Bajío, S.A. de C.V.", "No arranca en frío",
                "2024-04-29T14:00:00Z"),
        reclamo("R4", "RMA-0009", "rechazada", "Balata delantera cerámica", "Refaccionaria Chava",
                "Desgaste prematuro", "2024-04-28T17:45:00Z"),
        reclamo("R5", "RMA-0008", "cancelada", "Filtro de aceite PH-3614", nullptr,
                "Registrado por error", "2024-04-27T15:20:00Z"),
        reclamo("R6", "RMA-0007", "aprobada", "Radiador aluminio Tsuru III", "Taller Mecánico Ruiz",
                "Fuga en el tanque superior", "2024-04-26T19:05:00Z"),
    });
}

// Four of the five names contain the accented word that garantias_formulario searches for without
// its accent; the alternator is there as the one that shouldn't match.
Json catalogo()
{
    Json lista = Json::array();
    const char *nombres[][2] = {{"Bujía de iridio NGK BKR6EIX", "NGK"},
                                {"Bujía de platino Champion RC12", "Champion"},
                                {"Bujía estándar Bosch WR8DC", "Bosch"},
                                {"Cable de bujías 4 cil.", nullptr},
                                {"Alternador 12V 90A", "Valeo"}};
    int i = 0;
    for (const auto &n : nombres) {
        // The increment comes before use, so ids run from P1 to P5. fromUtf8 is needed for the
        // accented letters in the char literals.
        ProductoPrueba p{.id = u"P%1"_s.arg(++i), .nombre = QString::fromUtf8(n[0])};
        // With no brand given, the field keeps the default of ProductoPrueba.
        if (n[1])
            p.marca = QString::fromUtf8(n[1]);
        lista.push_back(productoJson(p));
    }
    return lista;
}

// The company id E1 appears in the scene, in the routes and in the page built by pagina(), and has
// to be the same in all three. As elsewhere, the replies are registered before the page is made.
ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor =
        (new Escenario(ventana, {.idEmpresa = u"E1"_s, .zonaHoraria = u"America/Mexico_City"_s}))
            ->servidor();
    servidor.responder(
        "GET", "/clientes/E1",
        Respuesta::json(Json::array({clienteJson(u"C1"_s, u"Taller Mecánico Ruiz"_s),
                                     clienteJson(u"C2"_s, u"Transportes del Bajío"_s)})));
    servidor.responder("GET", "/productos/E1", Respuesta::json(catalogo()));
    servidor.responder("GET", "/proveedores/E1", Respuesta::json(proveedoresTienda()));
    servidor.responder("GET", "/rma/E1", Respuesta::json(reclamosTienda()));
    // These figures stand alone and are not counted from the list: 12 open claims are reported
    // while only six are served.
    servidor.responder("GET", "/rma/resumen/E1",
                       Respuesta::json(Json{{"total_abiertas", 12},
                                            {"en_revision", 3},
                                            {"esperando_proveedor", 4},
                                            {"resueltas_mes", 9},
                                            {"reembolsado_mes", 5870.5}}));
    return servidor;
}

// Opens the claims tab and, when asked for sub-tab 1, the list inside it. Any other value stays on
// the sub-tab shown at the start, which garantias_formulario relies on.
GarantiasPage *pagina(QWidget *ventana, int subPestana)
{
    prepararEscena(ventana);
    ventana->resize(1280, 900);
    auto *p = new GarantiasPage(u"E1"_s, u"Refacciones Centro"_s, ventana);
    p->resize(ventana->size());
    p->show();
    p->pestanas()->mostrarPestana(GarantiasPage::indiceRma);
    // The tab may not exist straight after the switch, so the pointer is tested before its loading
    // state.
    esperarHasta([p] { return p->rma() && !p->rma()->cargando(); });
    // The pointer is tested again because the wait above can end by timeout.
    if (subPestana == 1 && p->rma()) {
        p->rma()->subPestanas()->mostrarPestana(1);
        esperarHasta([p] { return p->rma()->lista() && !p->rma()->lista()->tarjetas().isEmpty(); });
    }
    return p;
}

// Returns null if the tab, the list or the position is missing, since value() on a list of
// pointers gives null when out of range. The two dialog renders don't test for that, so positions
// 1 and 5 must exist.
TarjetaRma *tarjeta(GarantiasPage *p, int indice)
{
    return p->rma() && p->rma()->lista() ? p->rma()->lista()->tarjetas().value(indice) : nullptr;
}

} // namespace

TVX_RENDER(garantias_lista)
{
    GarantiasPage *p = pagina(ventana, 1);
    // Cards 0 and 2 are opened to show a resolved claim beside one that is waiting for the
    // supplier.
    if (TarjetaRma *t = tarjeta(p, 0))
        t->establecerExpandida(true);
    if (TarjetaRma *t = tarjeta(p, 2))
        t->establecerExpandida(true);
    return p;
}

TVX_RENDER(garantias_dialogo_dictamen)
{
    GarantiasPage *p = pagina(ventana, 1);
    // Position 1 is the claim in technical review, the stage where it can be rejected. The button
    // is found by its visible text, so a change of wording breaks this lookup.
    TarjetaRma *t = tarjeta(p, 1);
    t->establecerExpandida(true);
    t->boton(u"Rechazar"_s)->click();
    auto *d = dialogoAbierto<DialogoDictamen>(p);
    d->botonAceptar()->click(); // shows the required field's error
    return d;
}

TVX_RENDER(garantias_dialogo_resolver)
{
    GarantiasPage *p = pagina(ventana, 1);
    // Position 5 is the approved claim, ready to be resolved.
    TarjetaRma *t = tarjeta(p, 5);
    t->establecerExpandida(true);
    t->boton(u"Resolver"_s)->click();
    auto *d = dialogoAbierto<DialogoResolver>(p);
    // The notes hold ordinary text and only the amount is wrong, so the error shown is the
    // amount's.
    d->campoMonto()->establecerTexto(u"0"_s);
    d->campoNotas()->establecerTexto(u"Se devolvió en efectivo"_s);
    d->botonAceptar()->click(); // "Escribe un monto válido."
    return d;
}

TVX_RENDER(garantias_formulario)
{
    GarantiasPage *p = pagina(ventana, 0);
    if (NuevoRmaView *f = p->rma() ? p->rma()->formulario() : nullptr) {
        // On a line edit, setText() emits textChanged but not textEdited, so the matches depend on
        // the search listening to the first.
        f->busqueda()->setText(u"bujia"_s);
        f->campoMotivo()->establecerTexto(u"No enciende, chispa débil en el cilindro 2"_s);
    }
    return p;
}

} // namespace render_garantias
