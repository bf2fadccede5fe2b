// The returns page: the sales list, an open sale with its steppers, both dialogs and the history
// with an opened card, against a scripted server on loopback.
#include "registro_render.h"

#include "core/utils/json.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "escena_demo.h"
#include "pages/devoluciones/buscar_venta_tab.h"
#include "pages/devoluciones/devoluciones_page.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "pages/devoluciones/historial_tab.h"
#include "servidor_falso.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace render_devoluciones {

using tvx::render::Escenario;

namespace {

using render::dialogoAbierto;
using render::esperarHasta;

// The subtotal is price times the quantity sold and is not lowered by what has been returned: 5 at
// 150 gives 750 even with 2 of them back. devuelta must not exceed cantidad; what can still be
// returned is the difference, here 3.
Json linea(const char *id, const char *nombre, int cantidad, double precio, int devuelta = 0)
{
    return Json{{"id_detalle", id},
                {"id_producto", "p"},
                {"nombre_producto", nombre},
                {"cantidad", cantidad},
                {"precio_unitario", precio},
                {"subtotal", precio * cantidad},
                {"cantidad_devuelta", devuelta}};
}

// A null cliente leaves the name out of the object altogether, as for a sale to nobody in
// particular. detalles is taken by value and moved into the result, so callers can pass a
// temporary without a copy.
Json venta(const char *id, const char *folio, const char *cliente, double total, const char *fecha,
           Json detalles, const char *estado = "completada")
{
    Json v{{"id_venta", id},   {"folio_display", folio}, {"total", total},
           {"estado", estado}, {"fecha_venta", fecha},   {"detalles", std::move(detalles)}};
    if (cliente)
        v["nombre_cliente"] = cliente;
    return v;
}

// Declared ahead because ventasTienda() calls it and its definition comes later.
Json ventaACredito();

// Each sale is a different case: V1 has a line partly returned, one fully returned (4 of 4) and
// one untouched; V2 has no client; V3 is cancelled; V4 is plain; V5 is on credit. The order
// matters, since scenes open a sale by its position, 0 for V1 and 4 for V5.
Json ventasTienda()
{
    return Json::array({
        venta("V1", "V-1042", "Taller Mecánico Ruiz", 1240.5, "2024-05-01T18:30:00Z",
              Json::array({linea("d1", "Balata delantera cerámica BD-220", 5, 150.0, 2),
                           linea("d2", "Bujía de iridio NGK", 4, 95.0, 4),
                           linea("d3", "Filtro de aceite PH-3614", 2, 80.5)})),
        venta("V2", "V-1041", nullptr, 515.0, "2024-05-01T17:05:00Z",
              Json::array({linea("e1", "Amortiguador trasero", 1, 515.0)})),
        venta("V3", "V-1040", "Transportes del Bajío, S.A. de C.V.", 3890.0, "2024-04-30T22:10:00Z",
              Json::array({linea("f1", "Kit de clutch", 1, 3890.0)}), "cancelada"),
        venta("V4", "V-1039", "Refaccionaria Chava", 260.0, "2024-04-30T16:40:00Z",
              Json::array({linea("g1", "Aceite 5W-30 (litro)", 2, 130.0)})),
        ventaACredito(),
    });
}

// Sold on credit, partly paid on account since: a return lowers what is owed first.
Json ventaACredito()
{
    // The two lines, 221 + 445.4, make the total of 666.4, which is also the original amount of
    // the account in cuentasTienda().
    Json v = venta("V5", "V-1038", "Taller Mecánico Ruiz", 666.4, "2024-04-29T19:20:00Z",
                   Json::array({linea("k1", "Amortiguador delantero", 1, 221.0),
                                linea("k2", "Radiador de aluminio", 1, 445.4)}));
    // This id is the link to the receivable and must equal the id_cuenta there. The sale's own
    // payments are empty, as the 500 paid since is recorded on the account.
    v["id_cuenta_cobrar"] = "cxc-1038";
    v["pagos"] = Json::array();
    return v;
}

// 500 of the 666.4 has been paid, leaving 166.4 owed. Returning the Amortiguador, worth 221, goes
// past that debt by 54.6, so the credit dialog has both parts to show: what lowers the receivable
// and what is paid back.
Json cuentasTienda()
{
    return Json::array(
        {Json{{"id_cuenta", "cxc-1038"},
              {"id_empresa", "12"},
              {"id_cliente", "c1"},
              {"id_venta", "V5"},
              {"concepto", "Venta V-1038"},
              {"monto_original", 666.4},
              {"monto_pagado", 500.0},
              {"saldo", 166.4},
              {"estado", "parcial"},
              {"pagos", Json::array({Json{{"id_pago_cxc", "p1"},
                                          {"id_cuenta", "cxc-1038"},
                                          {"monto", 500.0},
                                          {"metodo_pago", "transferencia"},
                                          {"fecha_pago", "2024-05-01T15:00:00Z"}}})}}});
}

// A null folio or usuario leaves its key out instead of writing an empty text, so the history has
// to cope with the missing field. The reason and the date are the same in each return.
Json devolucion(const char *folio, const char *venta, const char *metodo, double monto,
                const char *usuario, Json detalles)
{
    Json d{{"folio_venta", venta},
           {"motivo", "Pieza equivocada, el cliente trajo otra"},
           {"monto_total", monto},
           {"metodo_reembolso", metodo},
           {"fecha", "2024-05-01T18:45:00Z"},
           {"detalles", std::move(detalles)}};
    if (folio)
        d["folio"] = folio;
    if (usuario)
        d["nombre_usuario"] = usuario;
    return d;
}

// The first return is the fullest and the one devoluciones_historial opens: 300 + 80.5 make its
// 380.5. The last one has no folio, no user and no lines, to show a record with gaps.
Json devolucionesTienda()
{
    return Json::array({
        devolucion("DEV-0007", "V-1042", "tarjeta", 380.5, "Ana Ruiz",
                   Json::array({Json{{"nombre_producto", "Balata delantera cerámica BD-220"},
                                     {"cantidad", 2},
                                     {"monto", 300}},
                                Json{{"nombre_producto", "Filtro de aceite PH-3614"},
                                     {"cantidad", 1},
                                     {"monto", 80.5}}})),
        devolucion(
            "DEV-0006", "V-1036", "nota_credito", 95.0, "Dora Villaseñor",
            Json::array({Json{
                {"nombre_producto", "Bujía de iridio NGK"}, {"cantidad", 1}, {"monto", 95}}})),
        devolucion(nullptr, "V-1030", "vale", 130.0, nullptr, Json::array()),
    });
}

ServidorFalso &prepararEscena(QWidget *ventana)
{
    ServidorFalso &servidor = (new Escenario(ventana))->servidor();
    // The pattern is anchored at both ends, so it answers the sales list alone and not longer
    // paths that begin the same way.
    servidor.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventasTienda()));
    servidor.responder("GET", "/devoluciones/12", Respuesta::json(devolucionesTienda()));
    servidor.responder("GET", "/cxc/12", Respuesta::json(cuentasTienda()));
    return servidor;
}

DevolucionesPage *pagina(QWidget *ventana)
{
    prepararEscena(ventana);
    ventana->resize(1280, 900);
    auto *p = new DevolucionesPage(u"12"_s, ventana);
    p->resize(ventana->size());
    p->show();
    // buscarVenta() is tested for null before its cards are read. The sales list is never empty
    // here, so the first card is a sure sign that the answer has been drawn.
    esperarHasta([p] { return p->buscarVenta() && !p->buscarVenta()->tarjetas().isEmpty(); });
    return p;
}

// A sale of the list open (the first one: two Balatas and one Filtro chosen; the credit sale:
// its Amortiguador).
BuscarVentaTab *ventaAbierta(DevolucionesPage *p, int cual = 0)
{
    BuscarVentaTab *tab = p->buscarVenta();
    QWidget *tarjeta = tab->tarjetas().value(cual).tarjeta;
    // The card is opened by a left-button release sent straight to it, with a point near its
    // corner in both local and global coordinates. sendEvent() delivers before returning and does
    // not take ownership, so the event can live on the stack.
    QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(10, 10),
                       tarjeta->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(tarjeta, &soltar);
    // Each entry is one press of a plus button, so d1 appears twice to choose two pieces. Ids that
    // are not in the open sale match no row, which lets one list serve both: V1 gets 2 x 150 +
    // 80.5 = 380.5 and V5 gets its k1.
    for (const char *id : {"d1", "d1", "d3", "k1"})
        for (const auto &f : tab->filas())
            if (f.idDetalle == QLatin1StringView(id) && f.mas) {
                // The loop is left right after the click. That gives one press per entry, and no
                // row is read after a click that may have changed them; the next entry asks for
                // the rows afresh. A row without a plus button is skipped.
                f.mas->click();
                break;
            }
    return tab;
}

} // namespace

TVX_RENDER(devoluciones_lista)
{
    return pagina(ventana);
}

TVX_RENDER(devoluciones_venta_abierta)
{
    DevolucionesPage *p = pagina(ventana);
    // The returned tab is not needed: the scene draws the whole page with the sale open in it.
    ventaAbierta(p);
    return p;
}

TVX_RENDER(devoluciones_dialogo_devolucion)
{
    // Pieces must be chosen before the return button is pressed, and ventaAbierta() does that.
    BuscarVentaTab *tab = ventaAbierta(pagina(ventana));
    tab->botonDevolver()->click();
    auto *d = dialogoAbierto<DialogoDevolucion>(tab);
    // Method and reason are filled in but nothing is confirmed, so the dialog is drawn ready to
    // send.
    d->campoMetodo()->establecerValor(u"tarjeta"_s);
    d->campoMotivo()->establecerTexto(u"Pieza equivocada"_s);
    return d;
}

TVX_RENDER(devoluciones_dialogo_cancelar)
{
    BuscarVentaTab *tab = ventaAbierta(pagina(ventana));
    // Cancelling concerns the whole sale, so the pieces chosen by ventaAbierta() are not what this
    // dialog is about.
    tab->botonCancelarVenta()->click();
    auto *d = dialogoAbierto<DialogoCancelarVenta>(tab);
    d->botonConfirmar()->click(); // shows the required field's error
    return d;
}

// A credit sale: the part that lowers the receivable apart from what is paid back.
TVX_RENDER(devoluciones_dialogo_credito)
{
    // Position 4 is V5, the only sale with a receivable. Its chosen piece is worth 221 against the
    // 166.4 owed.
    BuscarVentaTab *tab = ventaAbierta(pagina(ventana), 4);
    tab->botonDevolver()->click();
    return dialogoAbierto<DialogoDevolucion>(tab);
}

TVX_RENDER(devoluciones_cancelar_credito)
{
    // The same credit sale, now cancelled whole: 666.4 against 166.4 still owed and 500 already
    // paid.
    BuscarVentaTab *tab = ventaAbierta(pagina(ventana), 4);
    tab->botonCancelarVenta()->click();
    return dialogoAbierto<DialogoCancelarVenta>(tab);
}

TVX_RENDER(devoluciones_historial)
{
    DevolucionesPage *p = pagina(ventana);
    p->pestanas()->mostrarPestana(1);
    // The history is checked for null because the tab may not be there right after the switch, and
    // then for cards because its data comes from another request.
    esperarHasta([p] { return p->historial() && !p->historial()->tarjetas().isEmpty(); });
    // Guards the case in which the wait ended without a history; the page is then returned as it
    // stands.
    if (HistorialTab *h = p->historial())
        h->tarjetas().value(0)->establecerExpandida(true);
    return p;
}

} // namespace render_devoluciones
