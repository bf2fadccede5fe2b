// The reports page: the cash cut with its sales and the export menu open, the profit tab with its
// chart, and the sales to review, against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "core/widgets/pestanas_frescas.h"
#include "escena_demo.h"
#include "pages/reportes/boton_exportar.h"
#include "pages/reportes/corte_caja_tab.h"
#include "pages/reportes/reportes_page.h"
#include "pages/reportes/utilidad_tab.h"
#include "pages/reportes/ventas_por_revisar_tab.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_reportes {

using tvx::render::Escenario;

namespace {

using render::esperarHasta;

// A null cliente stands for a sale with no customer. The estado starts as "completada" for all
// sales; corte() overwrites it for the one that came back.
Json venta(const char *folio, const char *hora, const char *cliente, const char *usuario,
           double total, Json metodos, Json productos)
{
    Json v{{"folio_display", folio}, {"hora", hora},           {"nombre_usuario", usuario},
           {"total", total},         {"estado", "completada"}, {"metodos_pago", metodos},
           {"productos", productos}};
    // The key is written even without a customer, as JSON null. The pointer is tested first
    // because building a JSON string from a null char pointer is undefined behaviour.
    v["nombre_cliente"] = cliente ? Json(cliente) : Json(nullptr);
    return v;
}

Json producto(const char *nombre, double cantidad)
{
    return Json{{"nombre_producto", nombre}, {"cantidad", cantidad}};
}

// The figures agree with each other, so a change to one needs the rest redone. The four sales add
// up to 4385.5, as do cash 2140, card 1995.5 and transfer 250; less the 435 refunded, that is the
// 3950.5 of ingresos_total. The expected cash is 2140 - 435 + 500 = 2205, which counts the payment
// on account although it is not income.
Json corte()
{
    Json c{
        {"fecha", "2024-05-31"},
        {"ventas_count", 4},
        {"ingresos_total", 3950.5},
        {"efectivo_esperado", 2205.0},
        // The day's sales, then what went back that day (V-1045 and one unit of an earlier
        // sale) and the cash received on accounts.
        {"desglose_metodo_pago",
         Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 2140.0}, {"cantidad", 3}},
                      Json{{"metodo_pago", "tarjeta"}, {"monto", 1995.5}, {"cantidad", 1}},
                      Json{{"metodo_pago", "transferencia"}, {"monto", 250.0}, {"cantidad", 1}},
                      Json{{"metodo_pago", "Reembolsos en efectivo"},
                           {"monto", -435.0},
                           {"cantidad", 2},
                           {"tipo", "reembolso"}},
                      Json{{"metodo_pago", "Abonos en efectivo"},
                           {"monto", 500.0},
                           {"cantidad", 1},
                           {"tipo", "abono"}}})},
        {"ventas",
         Json::array(
             {venta("V-1042", "2024-05-31T15:12:00Z", nullptr, "Ana Ruiz", 890.0,
                    Json::array({"efectivo"}),
                    Json::array({producto("Balata delantera cerámica", 2),
                                 producto("Aceite 5W-30 (litro)", 1.5)})),
              venta("V-1043", "2024-05-31T17:40:00Z", "Taller Mecánico Ruiz", "Luis Mora", 1995.5,
                    Json::array({"tarjeta"}), Json::array({producto("Kit de clutch", 1)})),
              venta("V-1044", "2024-05-31T19:05:00Z", "Refaccionaria Chava", "Ana Ruiz", 1250.0,
                    Json::array({"efectivo", "transferencia"}),
                    Json::array(
                        {producto("Amortiguador trasero", 2), producto("Bujía de iridio", 4)})),
              venta("V-1045", "2024-05-31T23:30:00Z", nullptr, "Ana Ruiz", 250.0,
                    Json::array({"efectivo"}), Json::array({producto("Filtro de aceite", 2)}))})}};
    // Index 3 is V-1045, the sale whose 250 is part of the refunds above. The index follows the
    // order of the list, so a sale inserted before it would move the mark to another one.
    c["ventas"][3]["estado"] = "devuelta";
    return c;
}

// The totals are written by hand and must match the daily rows: the seven incomes add up to
// 20735.6, 30 % of that is 6220.7 after rounding, the cost is the remaining 14514.9, and 7 days of
// 4 sales make 28.
Json utilidad()
{
    Json dias = Json::array();
    // One value for each day from 25 to 31 May. The zero gives the chart a day without income
    // between two that have it.
    const double ingresos[] = {3200, 4100, 0, 2850.5, 5200, 4385.5, 999.6};
    for (int i = 0; i < 7; ++i)
        dias.push_back(
            Json{{"fecha", QDate(2024, 5, 25 + i).toString(u"yyyy-MM-dd"_s).toStdString()},
                 {"ingresos", ingresos[i]},
                 {"utilidad", ingresos[i] * 0.3},
                 {"ventas_count", 4}});
    return Json{
        {"fecha_inicio", "2024-05-25"}, {"fecha_fin", "2024-05-31"}, {"ingresos_totales", 20735.6},
        {"costo_total", 14514.9},       {"utilidad_bruta", 6220.7},  {"margen_pct", 30.0},
        {"ventas_count", 28},           {"lineas_sin_costo", 3},     {"desglose_diario", dias}};
}

Json productosTop()
{
    // Two products share a name: their SKUs tell them apart.
    return Json::array({Json{{"nombre_producto", "Balata delantera cerámica"},
                             {"sku", "BAL-DC-01"},
                             {"cantidad_vendida", 18},
                             {"ingresos", 5400}},
                        Json{{"nombre_producto", "Aceite 5W-30 (litro)"},
                             {"sku", "ACE-5W30-1L"},
                             {"cantidad_vendida", 42},
                             {"ingresos", 5460}},
                        Json{{"nombre_producto", "Balata delantera cerámica"},
                             {"sku", "BAL-DC-02"},
                             {"cantidad_vendida", 16},
                             {"ingresos", 4160}}});
}

// Six sales, V-1030 to V-1035, with totals that rise from 350 to 950 in steps of 120.
Json ventasPorRevisar()
{
    Json lista = Json::array();
    const char *clientes[] = {"Taller Mecánico Ruiz", nullptr, "Transportes del Bajío"};
    for (int i = 0; i < 6; ++i) {
        Json v{{"folio_display", "V-10" + std::to_string(30 + i)},
               {"fecha_venta", "2024-05-30T18:05:00Z"},
               {"nombre_usuario", "Ana Ruiz"},
               {"total", 350.0 + 120 * i}};
        // The customers repeat every three sales, so V-1031 and V-1034 have none. Here the key is
        // left out altogether, where venta() writes a null: the two reports show both ways a
        // customer can be absent.
        if (clientes[i % 3])
            v["nombre_cliente"] = clientes[i % 3];
        lista.push_back(v);
    }
    return lista;
}

void prepararEscena(QWidget *ventana)
{
    // The clock is fixed so that the page's "today" agrees with the dates in the data. 23:50 UTC
    // comes after the last sale, at 23:30, and is still 31 May in Mexico City, the page's time
    // zone, where it is 17:50.
    ServidorFalso &servidor =
        (new Escenario(
             ventana,
             {.reloj = [] { return QDateTime(QDate(2024, 5, 31), QTime(23, 50), Qt::UTC); }}))
            ->servidor();
    // The 12 in these routes is the company id that pagina() gives the page, and both must change
    // together. Each body is built once, here, so repeated requests get the same answer.
    servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"), Respuesta::json(corte()));
    servidor.responder("GET", Ruta::regex("^/reportes/utilidad/12$"), Respuesta::json(utilidad()));
    servidor.responder("GET", Ruta::regex("^/reportes/productos-top/12$"),
                       Respuesta::json(productosTop()));
    servidor.responder("GET", Ruta::regex("^/reportes/ventas-por-revisar/12$"),
                       Respuesta::json(ventasPorRevisar()));
}

// Opens the page on the given tab, counted from 0, and returns once that tab has its data. The
// routes are set up before the page exists, so that its first request already finds an answer.
ReportesPage *pagina(QWidget *ventana, int pestana)
{
    prepararEscena(ventana);
    ventana->resize(1280, 900);
    auto *p = new ReportesPage(u"12"_s, u"Refacciones Pérez"_s, u"America/Mexico_City"_s, ventana);
    p->resize(ventana->size());
    p->show();
    // Tab 0 needs no call: the page is left on the tab it opens with.
    if (pestana)
        p->pestanas()->mostrarPestana(pestana);
    // The first accessor that is not null decides what to wait for, and the last branch is reached
    // only when the other two are null. The first two tabs must hold a report as well as be idle,
    // since a tab that has not yet begun to load is idle too.
    esperarHasta([p] {
        if (auto *t = p->corteCaja())
            return t->corte().has_value() && !t->cargando();
        if (auto *t = p->utilidad())
            return t->reporte().has_value() && !t->cargando();
        return !p->ventasPorRevisar()->cargando();
    });
    return p;
}

} // namespace

TVX_RENDER(reportes_corte_caja)
{
    ReportesPage *p = pagina(ventana, 0);
    QToolButton *boton = p->corteCaja()->botonExportar()->boton();
    QMenu *menu = p->corteCaja()->botonExportar()->menu();
    // A popup is a window of its own and would miss the grab: it is drawn inside the page.
    const QPoint debajo = p->mapFromGlobal(boton->mapToGlobal(QPoint(0, boton->height())));
    // Qt::Widget drops the popup flag, which makes the menu an ordinary child of the page.
    // Changing the parent also hides it, hence the show() further down.
    menu->setParent(p, Qt::Widget);
    menu->adjustSize();
    // Lines up the right edges of menu and button: with the button at x 1100 and 120 wide, a menu
    // 200 wide starts at 1020. It stops at 0 if the menu would pass the left edge. The width is
    // final only after adjustSize(), so that call comes first.
    menu->move(std::max(0, debajo.x() + boton->width() - menu->width()), debajo.y());
    menu->show();
    // Puts the menu above its sibling widgets, which could otherwise cover it now that it is no
    // window of its own.
    menu->raise();
    return p;
}

TVX_RENDER(reportes_utilidad)
{
    return pagina(ventana, 1);
}

TVX_RENDER(reportes_ventas_por_revisar)
{
    return pagina(ventana, 2);
}

} // namespace render_reportes
