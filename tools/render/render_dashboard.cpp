// The dashboard against a scripted server on loopback: loaded, narrow, and with a failed load.
#include "registro_render.h"

#include "catalogo_prueba.h"
#include "escena_demo.h"
#include "pages/dashboard/dashboard_page.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_dashboard {

using tvx::render::Escenario;

using tvx::render::esperarHasta;

namespace {

// The products take ids p1 to p10 in list order, and their names have to agree with the best
// sellers in resumenHoy().
Json productos()
{
    struct P
    {
        const char *nombre;
        double precio;
        qint64 stock;
    };
    // The stocks are chosen across the range, including 0 and -1, and they fit the alert totals
    // scripted below: 0 and -1 are the two without stock, 2 is the critical one, and 4 and 5 are
    // the two low ones. Changing a stock means changing those totals.
    const P lista[] = {
        {"Balata delantera cerámica Tsuru III", 515, 2},
        {"Filtro de aceite PH-3614", 89, 48},
        {"Bujía iridio IZFR6K11", 189, 0},
        {"Amortiguador trasero Versa 2015-2019 gas", 1290, 4},
        {"Banda de distribución 127 dientes", 640, 12},
        {"Anticongelante 50/50 galón", 215, 30},
        {"Bomba de agua Chevy 1.6", 780, -1},
        {"Sensor de oxígeno universal 4 cables", 950, 7},
        {"Aceite 5W-30 sintético litro", 165, 96},
        {"Foco H4 halógeno 60/55W", 75, 5},
    };
    Json json = Json::array();
    int i = 0;
    // The counter is raised before use, so numbering starts at p1. The names are decoded as UTF-8
    // because they contain accents.
    for (const P &p : lista)
        json.push_back(productoJson(
            {u"p%1"_s.arg(++i), QString::fromUtf8(p.nombre), {}, {}, p.precio, p.stock}));
    return json;
}

// The name doubles as the id, which keeps the three users distinct without a second list. The rest
// of each record is the same for all of them.
Json usuarios()
{
    Json json = Json::array();
    for (const char *nombre : {"Dora Villaseñor", "Ana Ruiz", "Beto Manzanares"})
        json.push_back(Json{{"id_usuario", nombre},
                            {"nombre", nombre},
                            {"email", "equipo@elpiston.mx"},
                            {"rol", "cajero"},
                            {"activo", true},
                            {"tiene_password", true},
                            {"tiene_pin", false},
                            {"correo_provisional", false}});
    return json;
}

// The numbers add up and should stay so: 24 + 10 + 3 = 37 sales, and 15210.5 + 9905 + 3300 =
// 28415.5 of income. Each best seller is quantity times the price in productos(), such as 148 x
// 165 = 24420 for the oil. The negative variation makes the card show a fall, and the three lines
// without cost give the profit something to qualify.
Json resumenHoy()
{
    return Json{
        {"ventas_hoy", 37},
        {"ingresos_hoy", 28415.5},
        {"utilidad_hoy", 9120.75},
        {"lineas_sin_costo_hoy", 3},
        {"variacion_ingresos_pct", -12.34},
        {"desglose_metodo_pago_hoy",
         Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 15210.5}, {"cantidad", 24}},
                      Json{{"metodo_pago", "tarjeta"}, {"monto", 9905}, {"cantidad", 10}},
                      Json{{"metodo_pago", "transferencia"}, {"monto", 3300}, {"cantidad", 3}}})},
        {"top_productos_semana",
         Json::array({Json{{"nombre_producto", "Aceite 5W-30 sintético litro"},
                           {"cantidad_vendida", 148},
                           {"ingresos", 24420}},
                      Json{{"nombre_producto", "Filtro de aceite PH-3614"},
                           {"cantidad_vendida", 61},
                           {"ingresos", 5429}},
                      Json{{"nombre_producto", "Balata delantera cerámica Tsuru III"},
                           {"cantidad_vendida", 18},
                           {"ingresos", 9270}}})}};
}

// The server and the isolated stores live as long as the window they are drawn in.
ServidorFalso &prepararEscena(QWidget *ventana, bool fallaClientes)
{
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    // The 12 in these routes is the company id given to DashboardPage below. With another id the
    // page would ask for paths that have no answer here.
    servidor.responder("GET", "/productos/12", Respuesta::json(productos()));
    servidor.responder("GET", "/clientes/12", Respuesta::json(clientesTienda()));
    servidor.responder("GET", "/proveedores/12", Respuesta::json(proveedoresTienda()));
    servidor.responder("GET", "/usuarios/12", Respuesta::json(usuarios()));
    servidor.responder("GET", "/reportes/dashboard/12", Respuesta::json(resumenHoy()));
    // The summary counts five alerts, 2 + 1 + 2, while the list of alerts itself is empty; the
    // dashboard scenes have only the totals to draw from this route.
    servidor.responder("GET", "/inventario/12/alertas-stock",
                       Respuesta::json(Json{{"resumen",
                                             {{"total_alertas", 5},
                                              {"sin_stock", 2},
                                              {"critico", 1},
                                              {"bajo", 2},
                                              {"valor_faltante", 4200}}},
                                            {"alertas", Json::array()}}));
    // Three steps are done and two are not, so the first-steps state is neither empty nor
    // complete.
    servidor.responder("GET", "/onboarding/estado",
                       Respuesta::json(Json{{"tiene_productos", true},
                                            {"tiene_clientes", true},
                                            {"tiene_ventas", true},
                                            {"tiene_equipo", false},
                                            {"tiene_datos_fiscales", false}}));
    // Registered after the good answer for the same route, and relies on the later one being used.
    // Only the clients fail, so the picture shows one failed load beside data that did arrive.
    if (fallaClientes)
        servidor.responder("GET", "/clientes/12",
                           Respuesta::error(500, u"base de datos no disponible"_s));
    return servidor;
}

// Scripts the server, builds the page at the given size and returns it once loaded. The reference
// from prepararEscena() is dropped because the scene is tied to the window and no scene here
// changes an answer later.
DashboardPage *paginaDashboard(QWidget *ventana, QSize tamano, bool fallaClientes = false)
{
    prepararEscena(ventana, fallaClientes);
    // Window and page are sized separately, as no layout is set here to make one follow the other.
    // Both sizes are set before show(), so the cards are arranged for the final width from the
    // start.
    ventana->resize(tamano);
    auto *pagina = new DashboardPage(u"12"_s, u"Refaccionaria El Pistón"_s, {}, {}, false, ventana);
    pagina->resize(tamano);
    pagina->show();
    // The wait needs both conditions: more than 100 ms gone and no load running. A cargando() that
    // is still false just after show() therefore cannot end it at once and leave an empty page in
    // the picture.
    QElapsedTimer reloj;
    reloj.start();
    esperarHasta([&] { return reloj.elapsed() > 100 && !pagina->cargando(); });
    // Let the last rebuild's old cards go.
    QApplication::processEvents();
    return pagina;
}

} // namespace

TVX_RENDER(dashboard)
{
    // The height of an ordinary screen, so content further down is cut off or has to be scrolled
    // to.
    return paginaDashboard(ventana, QSize(1280, 720));
}

TVX_RENDER(dashboard_completo)
{
    // Same width as the scene above, so the same arrangement, but tall enough to take in much more
    // of the page at once.
    return paginaDashboard(ventana, QSize(1280, 1900));
}

TVX_RENDER(dashboard_estrecho)
{
    // Narrower by 280 pixels and taller than the full scene, as cards that no longer fit side by
    // side need more height.
    return paginaDashboard(ventana, QSize(1000, 2300));
}

TVX_RENDER(dashboard_error)
{
    // The last argument turns the client route into a 500; the remaining routes answer as in the
    // other scenes.
    return paginaDashboard(ventana, QSize(1280, 1000), true);
}

} // namespace render_dashboard
