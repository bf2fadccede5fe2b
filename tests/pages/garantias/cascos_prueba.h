// What the cores tests share: sales, charges and product settings as the server sends them, and
// the cores tab on screen against the fake server.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/pestanas_frescas.h"
#include "entorno_pagina.h"
#include "pages/garantias/cascos_pendientes_view.h"
#include "pages/garantias/cascos_tab.h"
#include "pages/garantias/cobrar_casco_view.h"
#include "pages/garantias/config_cascos_view.h"

#include <QtTest>

#include <memory>

namespace tvx::test {

// Product id and subtotal follow from the arguments: id "L1" gives product "P-L1", and 4 units
// give 4 * 2100 = 8400. The charge test expects "P-L1" and 150.0 in the body it sends, so a change
// here has to be made there too.
inline Json lineaJson(const char *id, qint64 cantidad, bool requiere, bool yaTiene,
                      double monto = 150)
{
    return Json{{"id_detalle", id},          {"id_producto", std::string("P-") + id},
                {"nombre_producto", "Acumulador 12V"}, {"cantidad", cantidad},
                {"precio_unitario", 2100},   {"subtotal", 2100 * cantidad},
                {"requiere_casco", requiere}, {"monto_casco", monto},
                {"ya_tiene_casco", yaTiene}};
}

// Leaving out `cliente` gives a JSON null, which the card is expected to show as "Mostrador".
// `total` stays 8400 whatever lines are passed; it matches the lines only when they add up to 4
// units.
inline Json ventaJson(const char *id, const char *folio, const Json &lineas,
                      const Json &cliente = nullptr)
{
    return Json{{"id_venta", id},       {"folio_display", folio}, {"nombre_cliente", cliente},
                {"total", 8400},        {"estado", "completada"},
                {"fecha_venta", "2024-05-01T16:30:00Z"}, {"detalles", lineas}};
}

// One counter sale with a chargeable line of 4 units, a line without a core and a charged one.
inline Json ventasJson()
{
    // L2 sets "ya_tiene_casco" although it needs no core, so a view that looked at that flag first
    // would count it as already charged.
    return Json::array({ventaJson("V12", "VTA-12",
                                  Json::array({lineaJson("L1", 4, true, false),
                                               lineaJson("L2", 1, false, true),
                                               lineaJson("L3", 1, true, true)}))});
}

// `n` becomes part of the id, so cascoJson(21) is "K21", the id found in the path of the return
// request.
inline Json cascoJson(int n, const char *estado = "pendiente")
{
    return Json{{"id_casco", "K" + std::to_string(n)},
                {"id_venta", "V12"},
                {"id_producto", "P1"},
                {"nombre_producto", "Acumulador 12V"},
                {"nombre_cliente", "Taller Ruiz"},
                {"monto", 150},
                {"estado", estado},
                {"fecha_cobro", "2024-05-01T16:30:00Z"}};
}

// Ids run from K1 to Kn in order, which tells a test which core sits on which page. With n = 0 the
// list is an empty array, not null.
inline Json cascosJson(int n, const char *estado = "pendiente")
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i)
        lista.push_back(cascoJson(i, estado));
    return lista;
}

inline Json resumenCascosJson()
{
    // "perdidos_mes" is text while the other counters are numbers, so the counters test also
    // covers a number that arrives as a string.
    return Json{{"total_pendientes", 1234},
                {"pasivo_pendiente", 185100.5},
                {"devueltos_mes", 5},
                {"perdidos_mes", "2"}};
}

// `monto` is a Json and not a double so that a product can carry its amount as text, as "C" does
// with "200".
inline Json configJson(const char *id, const char *nombre, const char *marca, bool requiere,
                       const Json &monto)
{
    return Json{{"id_producto", id}, {"nombre", nombre},        {"sku", std::string("SKU-") + id},
                {"marca", marca},    {"precio_venta", 2100},    {"requiere_casco", requiere},
                {"monto_casco", monto}};
}

inline Json configsJson()
{
    // The filter cases lean on this mix: two products share "Acumulador 12V" but differ in size
    // and brand, and B is the one with the switch off.
    return Json::array({configJson("A", "Acumulador 12V 45A", "BOSCH", true, 150),
                        configJson("B", "Alternador 90A", "Valeo", false, 0),
                        configJson("C", "Acumulador 12V 60A", "LTH", true, "200")});
}

// Call abrir() before the other accessors that go through `tab`: until then it is null, and
// cobrar(), pendientes() and config() dereference it.
struct TabCascos
{
    explicit TabCascos(const Json &ventas = ventasJson(), const Json &cascos = cascosJson(3))
    {
        // The answers are scripted before a tab exists, because showing it starts its requests. A
        // test that needs another answer scripts the same path again before calling abrir().
        e.servidor.responder("GET", "/cascos/resumen/E1", Respuesta::json(resumenCascosJson()));
        e.servidor.responder("GET", "/ventas/E1", Respuesta::json(ventas));
        e.servidor.responder("GET", "/cascos/E1", Respuesta::json(cascos));
        e.servidor.responder("GET", "/cascos/config/E1", Respuesta::json(configsJson()));
    }
    // The tab goes first, while the environment with the fake server still exists.
    ~TabCascos() { tab.reset(); }

    CascosTab *abrir()
    {
        tab = std::make_unique<CascosTab>(QStringLiteral("E1"));
        // A fixed size keeps the number of visible rows bounded; the test with 5000 products
        // counts on fewer than 40.
        tab->resize(900, 800);
        tab->show();
        (void)QTest::qWaitForWindowExposed(tab.get());
        return tab.get();
    }
    CobrarCascoView *cobrar() const { return tab->cobrar(); }
    CascosPendientesView *pendientes()
    {
        // The view stays null until its sub-tab has been shown, so the first call shows it. Later
        // calls return the existing view without switching back to it.
        if (!tab->pendientes())
            tab->subPestanas()->mostrarPestana(CascosTab::indicePendientes);
        return tab->pendientes();
    }
    ConfigCascosView *config()
    {
        // Same on-demand creation as in pendientes(): the first call also starts the load of the
        // product settings.
        if (!tab->configuracion())
            tab->subPestanas()->mostrarPestana(CascosTab::indiceConfigurar);
        return tab->configuracion();
    }

    // With no bar on screen this gives an empty text instead of failing, so a test can poll it
    // until the message appears.
    QString textoBarra() const
    {
        BarraMensaje *barra = barraActual(tab.get());
        return barra ? barra->texto() : QString();
    }
    QColor colorBarra() const
    {
        // Without a bar the result is an invalid QColor, which never equals one of the expected
        // colours.
        BarraMensaje *barra = barraActual(tab.get());
        return barra ? barra->fondo() : QColor();
    }

    // Declared before `tab`, so it is built first and destroyed last.
    EntornoPagina e;
    std::unique_ptr<CascosTab> tab;
};

} // namespace tvx::test
