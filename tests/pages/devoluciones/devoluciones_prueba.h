// What the returns page tests share: sales and returns as the server sends them, and the page
// shown against the fake server with its first list loaded.
#pragma once

#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "pages/devoluciones/buscar_venta_tab.h"
#include "pages/devoluciones/devoluciones_page.h"
#include "pages/devoluciones/historial_tab.h"

#include <QtTest>

#include <memory>

namespace tvx::test {

// Builds one sale line. The subtotal covers all units sold, with neither the returned ones nor a
// whole-sale discount taken off, and `devuelta` is meant to stay between 0 and `cantidad`.
inline Json lineaVenta(const char *id, const char *nombre, int cantidad, double precio,
                       int devuelta = 0)
{
    return Json{{"id_detalle", id},
                {"id_producto", std::string("p-") + id},
                {"nombre_producto", nombre},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", precio * cantidad},
                {"cantidad_devuelta", devuelta}};
}

// V1: 5 Balatas at 150.00 with 2 returned, 1 Bujía all returned, 1 Filtro at 80.50. It also
// reads as the answer to its cancellation.
inline Json ventaV1()
{
    // The lines add up to the total: 750.00 + 80.00 + 80.50 = 910.50. What went back already is
    // worth 2 × 150.00 + 80.00 = 380.00, which leaves the 530.50 that the cancellation tests
    // expect.
    return Json{{"id_venta", "V1"},
                {"folio_display", "V-101"},
                {"nombre_cliente", "Taller Ruiz"},
                {"subtotal", 910.5},
                {"descuento_total", 0},
                {"cambio_total", 0},
                {"total", 910.5},
                {"estado", "completada"},
                {"fecha_venta", "2024-05-01T16:30:00Z"},
                {"detalles", Json::array({lineaVenta("d1", "Balata", 5, 150.0, 2),
                                          lineaVenta("d2", "Bujía", 1, 80.0, 1),
                                          lineaVenta("d3", "Filtro", 1, 80.5)})}};
}

// It has no customer name, so its card reads "Mostrador", and its state takes away every action
// but the reprint.
inline Json ventaCancelada()
{
    return Json{{"id_venta", "V2"},
                {"folio_display", "V-102"},
                {"total", 300.0},
                {"estado", "cancelada"},
                {"fecha_venta", "2024-05-02T16:30:00Z"},
                {"detalles", Json::array({lineaVenta("e1", "Aceite", 2, 150.0)})}};
}

// Every line returned already.
inline Json ventaDevuelta()
{
    // The state key is left out on purpose of the line that matters here: the page treats the sale
    // as not cancelled and still offers to cancel it.
    return Json{{"id_venta", "V3"},
                {"folio_display", "V-103"},
                {"total", 80.0},
                {"fecha_venta", "2024-05-03T16:30:00Z"},
                {"detalles", Json::array({lineaVenta("f1", "Bujía", 1, 80.0, 1)})}};
}

// V4: 2 × $221.00 with $100.00 off the whole sale, paid $342.00 in cash; `devuelta` units
// back already (another `id` for a second copy in one list).
inline Json ventaConDescuento(int devuelta = 0, const std::string &id = "V4")
{
    // The folio takes what follows the first letter of `id`, so "V4" gives "V-104" and "V7" gives
    // "V-107". The id must not be empty. Each unit is worth 342.00 / 2 = 171.00 after the
    // discount.
    return Json{{"id_venta", id},
                {"folio_display", "V-10" + id.substr(1)},
                {"subtotal", 442.0},
                {"descuento_total", 100.0},
                {"total", 342.0},
                {"fecha_venta", "2024-05-04T16:30:00Z"},
                {"pagos", Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 342.0}}})},
                {"detalles", Json::array({lineaVenta("g1", "Amortiguador", 2, 221.0, devuelta)})}};
}

// V5: three lines of $100.00 with $100.00 off: the discount splits 33.33, 33.33 and 33.34.
inline Json ventaTresLineas()
{
    // After the discount the first two lines are worth 66.67 each and the last one 66.66, which
    // together give the 200.00 total.
    return Json{{"id_venta", "V5"},
                {"folio_display", "V-105"},
                {"subtotal", 300.0},
                {"descuento_total", 100.0},
                {"total", 200.0},
                {"fecha_venta", "2024-05-05T16:30:00Z"},
                {"detalles", Json::array({lineaVenta("h1", "Filtro", 1, 100.0),
                                          lineaVenta("h2", "Bujía", 1, 100.0),
                                          lineaVenta("h3", "Balata", 1, 100.0)})}};
}

// V6: a $666.40 credit sale (a $221.00 part and a $445.40 one) that opened the receivable
// "cxc-6"; `devuelta` units of the first line back already.
inline Json ventaACredito(int devuelta = 0)
{
    // The list of payments is empty and the whole total is on credit, so any refund depends on
    // what has since been paid into the receivable.
    return Json{{"id_venta", "V6"},
                {"folio_display", "V-106"},
                {"nombre_cliente", "Taller Ruiz"},
                {"subtotal", 666.4},
                {"descuento_total", 0},
                {"total", 666.4},
                {"fecha_venta", "2024-05-06T16:30:00Z"},
                {"pagos", Json::array()},
                {"id_cuenta_cobrar", "cxc-6"},
                {"monto_a_credito", 666.4},
                {"detalles", Json::array({lineaVenta("k1", "Amortiguador", 1, 221.0, devuelta),
                                          lineaVenta("k2", "Radiador", 1, 445.4)})}};
}

// The open receivable of V6 with `saldo` still owed, paid so far by `pagos` (method, amount).
inline Json cuentaDeCredito(double saldo, const QList<QPair<const char *, double>> &pagos = {})
{
    // Adds up the payments while listing them, so that the amounts of the account always agree.
    // With 245.40 owed and 200.00 paid the original amount is 445.40 and the state "parcial"; with
    // no payments it is "pendiente".
    Json lista = Json::array();
    double pagado = 0;
    int n = 0;
    for (const auto &[metodo, monto] : pagos) {
        pagado += monto;
        lista.push_back(Json{{"id_pago_cxc", "pc" + std::to_string(++n)},
                             {"id_cuenta", "cxc-6"},
                             {"monto", monto},
                             {"metodo_pago", metodo},
                             {"fecha_pago", "2024-05-07T16:30:00Z"}});
    }
    return Json{{"id_cuenta", "cxc-6"},
                {"id_empresa", "12"},
                {"id_cliente", "c1"},
                {"id_venta", "V6"},
                {"concepto", "Venta V-106"},
                {"monto_original", saldo + pagado},
                {"monto_pagado", pagado},
                {"saldo", saldo},
                {"estado", pagado > 0 ? "parcial" : "pendiente"},
                {"pagos", lista}};
}

// `n` only makes the id and the folio differ ("dv1", "DEV-1"). The amount is 300 in the total and
// in the single line, and tests that need another figure overwrite the total.
inline Json devolucionJson(int n, const char *metodo = "efectivo")
{
    return Json{
        {"id_devolucion", "dv" + std::to_string(n)},
        {"folio", "DEV-" + std::to_string(n)},
        {"folio_venta", "V-101"},
        {"nombre_usuario", "Ana"},
        {"motivo", "Pieza equivocada"},
        {"monto_total", 300},
        {"metodo_reembolso", metodo},
        {"fecha", "2024-05-01T16:30:00Z"},
        {"detalles",
         Json::array({Json{{"nombre_producto", "Balata"}, {"cantidad", 2}, {"monto", 300}}})}};
}

// Holds the fake server's environment and the page together for one test. Building it leaves the
// page on screen with its sales list loaded, so tests can open a sale straight away.
struct PaginaDevoluciones
{
    explicit PaginaDevoluciones(const Json &ventas = Json::array({ventaV1(), ventaCancelada(),
                                                                  ventaDevuelta()}),
                                bool scriptVentas = true)
    {
        // Scripted before the page exists, because showing it starts the first load. Pass false
        // when the test scripts the list itself. The pattern is anchored, so the path of a sale's
        // detail does not match it.
        if (scriptVentas)
            e.servidor.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas));
        pagina = std::make_unique<DevolucionesPage>(QStringLiteral("12"));
        pagina->resize(900, 800);
        pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(pagina.get()));
        // `tab()` is tested first because the page may not have its tab yet. The limit is a
        // ceiling; the wait ends as soon as the search does.
        QVERIFY(QTest::qWaitFor([this] { return tab() && !tab()->buscando(); }, 20000));
    }
    // The page goes first, while the server and its environment still exist.
    ~PaginaDevoluciones() { pagina.reset(); }

    // Asked from the page at each call instead of being kept, and it can be null.
    BuscarVentaTab *tab() const { return pagina->buscarVenta(); }

    void abrir(const QString &idVenta) const
    {
        // Stops at the first match, so the loop does not go on over the cards once the click has
        // opened the sale.
        for (const auto &t : tab()->tarjetas())
            if (t.idVenta == idVenta) {
                QTest::mouseClick(t.tarjeta, Qt::LeftButton);
                return;
            }
        QFAIL("no such sale card");
    }

    // Null when the open sale has no such line. Ask again after pressing a stepper instead of
    // keeping the pointer, as the tests do, since the rows may have been rebuilt.
    const BuscarVentaTab::FilaVista *fila(const QString &idDetalle) const
    {
        for (const auto &f : tab()->filas())
            if (f.idDetalle == idDetalle)
                return &f;
        return nullptr;
    }

    // Presses "+" (or "−") on a line `veces` times.
    void pasos(const QString &idDetalle, int veces, bool mas = true) const
    {
        // The row is looked up again for each press, so no pointer is held across a click. Only
        // use it on lines with steppers: a fully returned line has no buttons to press.
        for (int i = 0; i < veces; ++i) {
            const auto *f = fila(idDetalle);
            QVERIFY(f);
            (mas ? f->mas : f->menos)->click();
        }
    }

    // Waits for a dialog of type D on the page. Callers check the result for null before using it.
    template <class D> D *dialogo() const { return esperarDialogo<D>(pagina.get()); }

    // With no bar on screen this gives an empty text, so a comparison simply fails or is retried.
    static QString textoBarra(QWidget *w)
    {
        BarraMensaje *barra = barraActual(w);
        return barra ? barra->texto() : QString();
    }
    // With no bar the color is an invalid QColor, which equals neither the red nor the green the
    // tests look for.
    static QColor colorBarra(QWidget *w)
    {
        BarraMensaje *barra = barraActual(w);
        return barra ? barra->fondo() : QColor();
    }

    // Declared before the page, so it is also destroyed after it.
    EntornoPagina e;
    std::unique_ptr<DevolucionesPage> pagina;
};

} // namespace tvx::test
