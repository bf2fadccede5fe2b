// The returns page against the fake server: the sales list and an opened sale with its
// steppers, the return and the cancellation with their dialogs, the reprint, the history tab,
// and the writes that must never run twice.
#include "core/network/api_service.h"
#include "core/printing/printer_settings.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "devoluciones_prueba.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "impresora_falsa.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "ventas_falsas.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The background of the bar after something failed or was not allowed.
const QColor kRojo(0xFFD32F2F);
// The background of the bar after something was recorded.
const QColor kVerde(0xFF388E3C);

// Takes the base type, so it serves the return dialog and the cancellation dialog. The text is set
// as it is, spaces included, which the trimming checks need.
void escribirMotivo(DialogoMotivo *d, const QString &texto)
{
    d->campoMotivo()->establecerTexto(texto);
}

// Goes card by card, so when each card has one label of that name the index is the position of the
// card on the page.
QStringList textosDeTarjetas(const QList<TarjetaDesplegable *> &tarjetas, const QString &nombre)
{
    QStringList textos;
    for (TarjetaDesplegable *t : tarjetas)
        for (QLabel *l : t->findChildren<QLabel *>(nombre)) {
            // A shortened label may show less than it holds, so its full text is read; plain
            // labels give their text directly.
            auto *recortada = qobject_cast<EtiquetaRecortada *>(l);
            textos.append(recortada ? recortada->textoCompleto() : l->text());
        }
    return textos;
}

// Every label's text in a dialog, for the summaries it states.
QStringList etiquetasDe(const QWidget *dialogo)
{
    QStringList textos;
    for (const QLabel *l : dialogo->findChildren<QLabel *>())
        textos << l->text();
    return textos;
}

} // namespace

class TstDevolucionesPage : public QObject
{
    Q_OBJECT
private slots:
    // Fixes the zone for every date in these tests. Mexico City is six hours behind UTC, so the
    // fixtures' 16:30Z reads 10:30 on any machine.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    // Goes through three sales on one page: partly returned, cancelled and fully returned. The
    // list has to be on screen before each one is opened, hence the presses on the back button.
    void listaYVentaAbierta()
    {
        PaginaDevoluciones p;
        const QList<Solicitud> pedidos = p.e.servidor.solicitudesA(Ruta::regex("^/ventas/12$"));
        QCOMPARE(pedidos.size(), 1);
        // The raw query is compared, so the order of the parameters counts as well as their
        // values.
        QCOMPARE(pedidos[0].consultaCruda, "dias=30&limit=50&solo_con_casco_pendiente=false"_ba);

        BuscarVentaTab *tab = p.tab();
        QCOMPARE(tab->tarjetas().size(), 3);
        QCOMPARE(tab->tarjetas()[0].titulo->text(), u"V-101 · Taller Ruiz"_s);
        QCOMPARE(tab->tarjetas()[0].fecha->text(), u"01/05/24 10:30"_s);
        QCOMPARE(tab->tarjetas()[0].total->text(), u"$910.50"_s);
        QVERIFY(!tab->tarjetas()[0].cancelada);
        // V2 comes without a customer name, and the title falls back to "Mostrador".
        QCOMPARE(tab->tarjetas()[1].titulo->text(), u"V-102 · Mostrador"_s);
        QCOMPARE(tab->tarjetas()[1].cancelada->text(), u"CANCELADA"_s);

        p.abrir(u"V1"_s);
        QCOMPARE(tab->encabezadoVenta()->text(), u"V-101"_s);
        QCOMPARE(tab->subtituloVenta()->text(), u"Taller Ruiz · 01/05/24 10:30"_s);
        QVERIFY(!tab->insigniaCancelada());
        const auto *d1 = p.fila(u"d1"_s);
        // 5 sold less 2 returned leaves the 3 available that the next line expects. The
        // multiplication still shows all 5 units.
        QCOMPARE(d1->detalle->text(), u"5 × $150.00 = $750.00  ·  ya devueltos: 2"_s);
        QCOMPARE(d1->disponibles->text(), u"de 3 disponibles"_s);
        QVERIFY(!d1->menos->isEnabled());
        // Three presses reach the limit of 3 available, which has to disable "+". The row is
        // fetched again afterwards because it may have been rebuilt.
        p.pasos(u"d1"_s, 3);
        d1 = p.fila(u"d1"_s);
        QCOMPARE(d1->cuenta->text(), u"3"_s);
        QVERIFY(!d1->mas->isEnabled());
        d1->mas->click(); // inactive: nothing changes
        QCOMPARE(tab->cantidadElegida(u"d1"_s), 3);
        // The same three steps back down to 0, where "−" goes off again.
        p.pasos(u"d1"_s, 3, false);
        d1 = p.fila(u"d1"_s);
        QCOMPARE(d1->cuenta->text(), u"0"_s);
        QVERIFY(!d1->menos->isEnabled());
        // With nothing returned yet the text has no "ya devueltos" part.
        QCOMPARE(p.fila(u"d3"_s)->detalle->text(), u"1 × $80.50 = $80.50"_s);
        QCOMPARE(p.fila(u"d2"_s)->nota->text(), u"Ya se devolvió por completo"_s);
        // A line with nothing left gets a note in place of its steppers, so the button is null and
        // not merely disabled.
        QVERIFY(!p.fila(u"d2"_s)->mas);
        QVERIFY(tab->botonDevolver());
        QVERIFY(tab->botonCancelarVenta());

        // Back: the list as it was loaded, not reloaded.
        tab->botonVolver()->click();
        QCOMPARE(tab->tarjetas().size(), 3);
        QCOMPARE(p.e.servidor.cuenta(Ruta::regex("^/ventas/12$")), 1);

        // A cancelled sale: badge, no steppers, no notes, no actions but the reprint.
        p.abrir(u"V2"_s);
        QCOMPARE(tab->insigniaCancelada()->text(), u"CANCELADA"_s);
        QVERIFY(!p.fila(u"e1"_s)->mas && !p.fila(u"e1"_s)->nota);
        QVERIFY(!tab->botonDevolver() && !tab->botonCancelarVenta());
        QVERIFY(tab->botonReimprimir());

        // Everything returned: no return button, the cancellation stays.
        tab->botonVolver()->click();
        p.abrir(u"V3"_s);
        QVERIFY(!tab->botonDevolver());
        QVERIFY(tab->botonCancelarVenta());
    }

    // Covers a sale that was never touched and one whose counts went up and came back to zero.
    // Both have to be stopped before a dialog opens.
    void sinCantidadesNoAbreDialogo()
    {
        PaginaDevoluciones p;
        p.abrir(u"V1"_s);
        p.tab()->botonDevolver()->click();
        QCOMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                 u"Indica cuántas piezas se devuelven de al menos una línea"_s);
        QCOMPARE(PaginaDevoluciones::colorBarra(p.tab()), kRojo);
        // Two up and two down leave the count at 0, which has to be treated like a line nobody
        // touched.
        p.pasos(u"d1"_s, 2);
        p.pasos(u"d1"_s, 2, false);
        // Closes the first bar, so that the same text found below can only come from the second
        // press.
        barraActual(p.tab())->cerrar();
        p.tab()->botonDevolver()->click();
        QCOMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                 u"Indica cuántas piezas se devuelven de al menos una línea"_s);
        QVERIFY(esperarCalma()); // in which no dialog may open
        QVERIFY(!p.pagina->findChild<DialogoDevolucion *>());
        QVERIFY(!p.tab()->ocupado());
    }

    void devolucionRegistrada()
    {
        PaginaDevoluciones p;
        // What the reload after the return will answer: the first line goes from 2 to 4 returned
        // and the third from 0 to 1. It is scripted before the return is sent.
        Json despues = ventaV1();
        despues["detalles"][0]["cantidad_devuelta"] = 4;
        despues["detalles"][2]["cantidad_devuelta"] = 1;
        p.e.servidor.responder("GET", "/ventas/detalle/V1", Respuesta::json(despues));
        Json registrada = devolucionJson(1, "tarjeta");
        // Equal to what the dialog works out, 2 × 150.00 + 80.50 = 380.50, so no note about a
        // different amount may appear at the end.
        registrada["monto_total"] = 380.5;
        p.e.servidor.responder("POST", "/devoluciones", Respuesta::json(registrada, 201));
        p.abrir(u"V1"_s);
        p.pasos(u"d1"_s, 2);
        p.pasos(u"d3"_s, 1);
        p.tab()->botonDevolver()->click();
        auto *d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        QCOMPARE(d->etiquetaMonto()->text(), u"Monto a reembolsar: $380.50"_s);
        // V1 lists no payments, and the dialog starts on cash.
        QCOMPARE(d->metodo(), u"efectivo"_s);
        // The page counts as busy from the moment the dialog is open, not only while a request
        // runs.
        QVERIFY(p.tab()->ocupado());

        // A reason of spaces: the dialog stays, nothing is sent.
        escribirMotivo(d, u"   "_s);
        d->botonConfirmar()->click();
        QCOMPARE(d->campoMotivo()->error(), u"Este campo es obligatorio."_s);
        QVERIFY(d->isVisible());
        // The reason is checked before anything goes out, so the server has seen no request.
        QCOMPARE(p.e.servidor.cuenta("/devoluciones", "POST"), 0);

        d->campoMetodo()->establecerValor(u"tarjeta"_s);
        // The spaces around the reason are trimmed before sending, as the body below shows.
        escribirMotivo(d, u"  Pieza equivocada "_s);
        d->botonConfirmar()->click();
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                     u"Devolución registrada correctamente. Reembolsa $380.50 en tarjeta."_s);
        const Solicitud post = p.e.servidor.solicitudesA("/devoluciones", "POST").value(0);
        // Compared byte for byte: only the lines with a chosen count are sent, so d2 is absent,
        // and the units sent are those of this return, not the total returned so far.
        QCOMPARE(post.cuerpo,
                 R"({"id_empresa":"12","id_venta":"V1","motivo":"Pieza equivocada",)"
                 R"("metodo_reembolso":"tarjeta","detalles":[{"id_detalle_venta":"d1",)"
                 R"("cantidad":2},{"id_detalle_venta":"d3","cantidad":1}]})"_ba);
        // The bar appears before the page is free again. The checks on the reloaded sale have to
        // wait for this.
        QTRY_VERIFY(!p.tab()->ocupado());
        QCOMPARE(p.e.servidor.cuenta("/ventas/detalle/V1", "GET"), 1);
        QCOMPARE(p.fila(u"d1"_s)->detalle->text(), u"5 × $150.00 = $750.00  ·  ya devueltos: 4"_s);
        // The chosen count goes back to 0 after the return; otherwise a second press would offer
        // the same units again.
        QCOMPARE(p.fila(u"d1"_s)->cuenta->text(), u"0"_s);
        QCOMPARE(p.fila(u"d3"_s)->nota->text(), u"Ya se devolvió por completo"_s);
        QCOMPARE(p.tab()->cantidadElegida(u"d1"_s), 0);
        // A return reloads only the open sale. The list keeps the single load it had.
        QCOMPARE(p.e.servidor.cuenta(Ruta::regex("^/ventas/12$")), 1);
        QCOMPARE(PaginaDevoluciones::colorBarra(p.tab()), kVerde);
        QVERIFY(!p.tab()->avisoMonto()); // the server recorded what the dialog said

        // Back and open again: the list's older copy until the list is refreshed.
        p.tab()->botonVolver()->click();
        p.abrir(u"V1"_s);
        // The list's copy still says 2 returned of 5, hence 3 available, although the server
        // already counts 4.
        QCOMPARE(p.fila(u"d1"_s)->disponibles->text(), u"de 3 disponibles"_s);
    }

    // A refusal keeps the dialog with its text in red, and the counts on the page.
    void devolucionRechazada()
    {
        PaginaDevoluciones p;
        // A refusal with its own text: the server has answered, so it is certain that nothing was
        // recorded.
        p.e.servidor.responder("POST", "/devoluciones",
                               Respuesta::error(422, u"Ya no hay piezas por devolver"_s));
        p.abrir(u"V1"_s);
        p.pasos(u"d1"_s, 1);
        p.tab()->botonDevolver()->click();
        auto *d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        escribirMotivo(d, u"Pieza equivocada"_s);
        d->botonConfirmar()->click();
        QTRY_VERIFY(d->aviso()->isVisible());
        QCOMPARE(d->aviso()->texto(), u"Ya no hay piezas por devolver"_s);
        QCOMPARE(d->aviso()->tipo(), CajaAviso::Tipo::error);
        QVERIFY(d->isVisible());
        // The button works again, so the cashier can correct and resend from the same dialog.
        QVERIFY(d->botonConfirmar()->isEnabled());
        QCOMPARE(d->campoMotivo()->texto(), u"Pieza equivocada"_s);
        // After a clear refusal there is nothing new to see, so the sale is not reloaded. Compare
        // devolucionSinRespuesta, where it is.
        QCOMPARE(p.e.servidor.cuenta("/ventas/detalle/V1", "GET"), 0);
        d->botonCerrar()->click();
        QTRY_VERIFY(!p.tab()->ocupado());
        // Closing the dialog frees the page but does not clear the counts, so the return can be
        // tried again without choosing the units anew.
        QCOMPARE(p.tab()->cantidadElegida(u"d1"_s), 1);
        QCOMPARE(p.fila(u"d1"_s)->cuenta->text(), u"1"_s);
    }

    // The server's refusal reads as it comes: a sale with a stamped invoice is not cancelled.
    void cancelacionRechazadaPorFactura()
    {
        PaginaDevoluciones p;
        const QString motivo =
            u"La venta tiene la factura A-4 timbrada: cancélala primero en Facturación."_s;
        p.e.servidor.responder("PUT", "/ventas/V1/cancelar", Respuesta::error(409, motivo));
        p.abrir(u"V1"_s);
        p.tab()->botonCancelarVenta()->click();
        auto *d = p.dialogo<DialogoCancelarVenta>();
        QVERIFY(d);
        escribirMotivo(d, u"Error de captura"_s);
        d->botonConfirmar()->click();
        QTRY_VERIFY(d->aviso()->isVisible());
        // The server's text is shown unchanged; it tells the cashier what to do first.
        QCOMPARE(d->aviso()->texto(), motivo);
        QCOMPARE(d->aviso()->tipo(), CajaAviso::Tipo::error);
        QVERIFY(d->isVisible());
        // One request, with no automatic second attempt after the refusal.
        QCOMPARE(p.e.servidor.cuenta("/ventas/V1/cancelar", "PUT"), 1);
    }

    // Applied by the server, then no answer: amber "we don't know", the sale reloaded to show
    // whether it went through, the dialog open with what was typed, nothing sent again.
    void devolucionSinRespuesta_data()
    {
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        // In both rows the server records the return. They differ in how the client loses the
        // answer: the connection closes, or the answer comes after the client has stopped waiting.
        QTest::newRow("cierra sin responder") << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("responde tarde") << ServidorFalso::Entrega::aplicarYResponderTarde;
    }

    void devolucionSinRespuesta()
    {
        QFETCH(ServidorFalso::Entrega, entrega);
        PaginaDevoluciones p;
        // Set once the page is loaded, so the first list is not held to these short times. The
        // server's 1500 ms delay below goes well past the 300 ms limit, which makes the late
        // answer too late.
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        p.e.servidor.responder("POST", "/devoluciones",
                               Respuesta::json(devolucionJson(1, "tarjeta"), 201));
        p.abrir(u"V1"_s);
        p.pasos(u"d1"_s, 1);
        p.tab()->botonDevolver()->click();
        auto *d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        d->campoMetodo()->establecerValor(u"tarjeta"_s);
        escribirMotivo(d, u"Pieza equivocada"_s);
        // Changed just before confirming, so that opening the sale and the dialog run with normal
        // delivery.
        p.e.servidor.fijarEntrega(entrega, 1500ms);
        d->botonConfirmar()->click();
        QTRY_VERIFY(d->aviso()->isVisible());
        QVERIFY2(d->aviso()->texto().startsWith(u"No sabemos si se guardó…"_s),
                 qPrintable(d->aviso()->texto()));
        // Amber and not red: red would say that it failed, which nobody knows at this point.
        QCOMPARE(d->aviso()->tipo(), CajaAviso::Tipo::aviso);
        QVERIFY(d->isVisible());
        QCOMPARE(d->campoMotivo()->texto(), u"Pieza equivocada"_s);
        QCOMPARE(d->metodo(), u"tarjeta"_s);
        // The sale is read again by itself, so the page behind the dialog can show whether the
        // units went back.
        QTRY_COMPARE(p.e.servidor.cuenta("/ventas/detalle/V1", "GET"), 1);
        // The write itself is not repeated; a second one could return the same units twice.
        QCOMPARE(p.e.servidor.cuenta("/devoluciones", "POST"), 1);
    }

    void cancelacion()
    {
        PaginaDevoluciones p;
        Json cancelada = ventaV1();
        cancelada["estado"] = "cancelada";
        p.abrir(u"V1"_s);
        // Scripted after the sale is open, so the page starts from a sale that can still be
        // cancelled.
        p.e.servidor.responder("PUT", "/ventas/V1/cancelar", Respuesta::json(cancelada));
        p.e.servidor.responder("GET", "/ventas/detalle/V1", Respuesta::json(cancelada));
        p.e.servidor.responder(
            "GET", Ruta::regex("^/ventas/12$"),
            Respuesta::json(Json::array({cancelada, ventaCancelada(), ventaDevuelta()})));
        // Empties the log, so that the order compared below holds only what the cancellation
        // caused.
        p.e.servidor.limpiarRegistro();
        p.tab()->botonCancelarVenta()->click();
        auto *d = p.dialogo<DialogoCancelarVenta>();
        QVERIFY(d);
        // Three units went back already ($380.00 of $910.50): the server refunds only the rest.
        const QStringList textos = etiquetasDe(d);
        // The 380.00 is 2 × 150.00 + 80.00 from the first two lines, and 910.50 less 380.00 leaves
        // 530.50.
        QVERIFY2(textos.contains(u"V-101 · $530.50 por reembolsar\n(ya se devolvieron $380.00 de "
                                 "$910.50)"_s),
                 qPrintable(textos.join(u" | "_s)));
        escribirMotivo(d, u"Error de captura"_s);
        d->botonConfirmar()->click();
        // V1 carries no payments, so the text names no method. A sale paid in cash ends with "en
        // efectivo", as in registroDistintoDelCalculo.
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                     u"Venta cancelada. El stock ya se restauró. Reembolsa $530.50."_s);
        QTRY_VERIFY(!p.tab()->ocupado());
        QVERIFY(!p.tab()->avisoMonto());
        const QList<Solicitud> pedidos = p.e.servidor.solicitudes();
        QStringList orden;
        for (const Solicitud &s : pedidos)
            orden.append(QString::fromLatin1(s.metodo) + u' ' + s.ruta);
        // The write first, then the open sale, then the list. A return stops after the sale, while
        // a cancellation also refreshes the list.
        QCOMPARE(orden, (QStringList{u"PUT /ventas/V1/cancelar"_s, u"GET /ventas/detalle/V1"_s,
                                     u"GET /ventas/12"_s}));
        QCOMPARE(pedidos[0].cuerpo, R"({"motivo":"Error de captura"})"_ba);
        QCOMPARE(p.tab()->insigniaCancelada()->text(), u"CANCELADA"_s);
        QVERIFY(!p.tab()->botonCancelarVenta());
        p.tab()->botonVolver()->click();
        // The card shows the badge without anyone asking for a refresh, because the list was
        // already read again above.
        QVERIFY(p.tab()->tarjetas()[0].cancelada);
    }

    // The server owns the refund: when it records another amount than the dialog worked out
    // (here it prices the units at their unit price, the discount aside; or another cashier
    // returned a unit meanwhile), the confirmation states the recorded one and an amber note
    // over the sale tells to pay that one back.
    void registroDistintoDelCalculo_data()
    {
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QString>("aviso");
        // The dialog spreads the 10.50 by subtotal: 8.40 on the first line and 2.10 on the second.
        // One unit of each is 166.35 + 83.40 = 249.75. The server answers 170.55 + 85.50 = 256.05,
        // at plain unit prices.
        QTest::newRow("devolución")
            << false << u"Devolución registrada correctamente. Reembolsa $256.05 en efectivo."_s
            << u"El servidor registró $256.05, no $249.75 como se calculó; reembolsa $256.05."_s;
        // The dialog knew of no return and said 416.10. By the time of the cancellation one
        // Balata, worth 166.35 after its discount, had gone back, so 249.75 remains.
        QTest::newRow("cancelación")
            << true << u"Venta cancelada. El stock ya se restauró. Reembolsa $249.75 en efectivo."_s
            << u"El servidor registró $249.75, no $416.10 como se calculó; reembolsa $249.75."_s;
    }
    void registroDistintoDelCalculo()
    {
        QFETCH(bool, cancelar);
        QFETCH(QString, barra);
        QFETCH(QString, aviso);
        // 2 × $170.55 and 1 × $85.50 with $10.50 off, paid in cash.
        const Json venta{
            {"id_venta", "V8"},
            {"folio_display", "V-108"},
            {"subtotal", 426.6},
            {"descuento_total", 10.5},
            {"total", 416.1},
            {"fecha_venta", "2024-05-08T16:30:00Z"},
            {"pagos", Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 416.1}}})},
            {"detalles", Json::array({lineaVenta("m1", "Balata", 2, 170.55),
                                      lineaVenta("m2", "Bujía", 1, 85.5)})}};
        PaginaDevoluciones p(Json::array({venta}));
        // The sale as the server has it afterwards. A return leaves one unit back on each line; a
        // cancellation shows only the Balata that somebody else returned meanwhile, plus the
        // cancelled state.
        Json despues = venta;
        despues["detalles"][0]["cantidad_devuelta"] = 1;
        despues["detalles"][1]["cantidad_devuelta"] = cancelar ? 0 : 1;
        if (cancelar)
            despues["estado"] = "cancelada";
        p.e.servidor.responder("GET", "/ventas/detalle/V8", Respuesta::json(despues));
        Json registrada = devolucionJson(1);
        registrada["monto_total"] = 256.05;
        // Both writes are scripted in every row, though each row uses just one of them.
        p.e.servidor.responder("POST", "/devoluciones", Respuesta::json(registrada, 201));
        p.e.servidor.responder("PUT", "/ventas/V8/cancelar", Respuesta::json(despues));
        p.abrir(u"V8"_s);
        // The base type lets both branches share the steps after them: the reason, the
        // confirmation and the checks.
        DialogoMotivo *d = nullptr;
        if (cancelar) {
            p.tab()->botonCancelarVenta()->click();
            d = p.dialogo<DialogoCancelarVenta>();
            QVERIFY(d);
            QVERIFY(etiquetasDe(d).contains(u"V-108 · $416.10"_s));
        } else {
            p.pasos(u"m1"_s, 1);
            p.pasos(u"m2"_s, 1);
            p.tab()->botonDevolver()->click();
            // Kept in its own type first, because the amount label is read from the return dialog
            // before it is handled as a DialogoMotivo.
            auto *dialogo = p.dialogo<DialogoDevolucion>();
            QVERIFY(dialogo);
            QCOMPARE(dialogo->etiquetaMonto()->text(), u"Monto a reembolsar: $249.75"_s);
            d = dialogo;
        }
        escribirMotivo(d, u"No le quedó"_s);
        d->botonConfirmar()->click();
        // The confirmation already carries the server's amount, not the one the dialog showed.
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()), barra);
        QTRY_VERIFY(!p.tab()->ocupado());
        QVERIFY(p.tab()->avisoMonto());
        QCOMPARE(p.tab()->avisoMonto()->texto(), aviso);
        QCOMPARE(p.tab()->avisoMonto()->tipo(), CajaAviso::Tipo::aviso);
        // It stays over the sale until the cashier leaves it.
        p.tab()->botonVolver()->click();
        p.abrir(u"V8"_s);
        QVERIFY(!p.tab()->avisoMonto());
    }

    // What the return dialog says is what the store pays back: each line's share of the sale
    // after its whole-sale discount (spread by subtotal, the last line taking the rounding),
    // and for units of a line partly returned, what is left of it.
    void montoConDescuento_data()
    {
        QTest::addColumn<QString>("idVenta");
        QTest::addColumn<QString>("idDetalle");
        QTest::addColumn<int>("piezas");
        QTest::addColumn<QString>("monto");
        // V4 took 342.00 for two units, 171.00 each. V7 is the same sale with one unit back
        // already, so the last one is worth 342.00 - 171.00 = 171.00.
        QTest::newRow("las dos piezas") << u"V4"_s << u"g1"_s << 2 << u"$342.00"_s;
        QTest::newRow("una pieza") << u"V4"_s << u"g1"_s << 1 << u"$171.00"_s;
        QTest::newRow("la que quedaba") << u"V7"_s << u"g1"_s << 1 << u"$171.00"_s;
        // 100.00 less a discount share of 33.33 is 66.67. The last line takes 33.34 and comes to
        // 66.66, so the three returns together never exceed the 200.00 paid.
        QTest::newRow("primera de tres líneas") << u"V5"_s << u"h1"_s << 1 << u"$66.67"_s;
        QTest::newRow("última de tres líneas") << u"V5"_s << u"h3"_s << 1 << u"$66.66"_s;
    }
    void montoConDescuento()
    {
        QFETCH(QString, idVenta);
        QFETCH(QString, idDetalle);
        QFETCH(int, piezas);
        QFETCH(QString, monto);
        // The three sales share one list, and each row opens its own by id.
        PaginaDevoluciones p(
            Json::array({ventaConDescuento(), ventaConDescuento(1, "V7"), ventaTresLineas()}));
        p.abrir(idVenta);
        p.pasos(idDetalle, piezas);
        p.tab()->botonDevolver()->click();
        auto *d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        QCOMPARE(d->etiquetaMonto()->text(), u"Monto a reembolsar: "_s + monto);
        // The breakdown belongs to credit sales. Here the whole amount is paid back, so a method
        // has to be chosen.
        QVERIFY(!d->etiquetaDesglose());
        QVERIFY(d->campoMetodo()->isVisible());
        QCOMPARE(p.e.servidor.cuenta(Ruta::regex("^/cxc/")), 0); // no receivable to ask about
        // The dialog is closed without confirming: this test is only about the figures, and no
        // write is scripted.
        d->botonCerrar()->click();
        QTRY_VERIFY(!p.tab()->ocupado());
    }

    // A cancellation after a return pays back what the sale took net of it, discount included.
    void cancelacionConDescuento_data()
    {
        QTest::addColumn<QString>("idVenta");
        QTest::addColumn<QString>("resumen");
        // Nothing returned yet, so the summary is a single amount with no second line.
        QTest::newRow("entera") << u"V4"_s << u"V-104 · $342.00"_s;
        // The 171.00 already given back is taken off the 342.00 that was paid, not off the 442.00
        // before the discount.
        QTest::newRow("con una pieza devuelta")
            << u"V7"_s
            << u"V-107 · $171.00 por reembolsar\n(ya se devolvieron $171.00 de $342.00)"_s;
    }
    void cancelacionConDescuento()
    {
        QFETCH(QString, idVenta);
        QFETCH(QString, resumen);
        PaginaDevoluciones p(Json::array({ventaConDescuento(), ventaConDescuento(1, "V7")}));
        p.abrir(idVenta);
        p.tab()->botonCancelarVenta()->click();
        auto *d = p.dialogo<DialogoCancelarVenta>();
        QVERIFY(d);
        const QStringList textos = etiquetasDe(d);
        // On a mismatch the message lists every label of the dialog, since contains() alone would
        // not show what was there.
        QVERIFY2(textos.contains(resumen), qPrintable(textos.join(u" | "_s)));
        d->botonCerrar()->click();
        QTRY_VERIFY(!p.tab()->ocupado());
    }

    // A credit sale's return first lowers what the customer still owes on it, as the server
    // does: the dialog shows that part apart from what is paid back, and offers no way to pay
    // back nothing. A receivable it cannot read leaves the whole amount with a warning.
    void devolucionACredito_data()
    {
        QTest::addColumn<int>("estadoCuentas"); // the answer to the receivables
        QTest::addColumn<double>("saldo");      // still owed on the sale; 0: settled
        QTest::addColumn<QString>("desglose");  // empty: none shown
        QTest::addColumn<QString>("monto");
        QTest::addColumn<bool>("conMetodo");
        // The start shared by the two rows with a breakdown; each adds the part that goes against
        // the debt.
        const QString devolucion = u"Monto de la devolución: $221.00\nSe descuenta de lo que el "
                                   u"cliente debe de esta venta: "_s;
        // The debt of 666.40 covers the whole 221.00. Nothing is paid back, so the method field is
        // hidden.
        QTest::newRow("todo a la cuenta")
            << 200 << 666.4 << devolucion + u"$221.00"_s << u"$0.00"_s << false;
        // Only 100.00 is still owed. That part is cleared first, and 221.00 - 100.00 = 121.00 is
        // paid back by some method.
        QTest::newRow("parte a la cuenta")
            << 200 << 100.0 << devolucion + u"$100.00"_s << u"$121.00"_s << true;
        // With nothing owed the sale behaves like a paid one: no breakdown and the full 221.00.
        QTest::newRow("cuenta saldada") << 200 << 0.0 << QString() << u"$221.00"_s << true;
        // The server refuses to show the accounts. The debt cannot be known, so the amount stays
        // whole and the warning checked below goes with it.
        QTest::newRow("sin acceso a las cuentas")
            << 403 << 666.4 << QString() << u"$221.00"_s << true;
    }
    void devolucionACredito()
    {
        QFETCH(int, estadoCuentas);
        QFETCH(double, saldo);
        QFETCH(QString, desglose);
        QFETCH(QString, monto);
        QFETCH(bool, conMetodo);
        PaginaDevoluciones p(Json::array({ventaACredito()}));
        // Three answers: an error for the row without access, the open account while something is
        // owed, and an empty list for a settled one, since the page asks only for pending
        // accounts.
        p.e.servidor.responder("GET", "/cxc/12",
                               estadoCuentas != 200
                                   ? Respuesta::error(estadoCuentas, u"Sin permiso"_s)
                               : saldo > 0 ? Respuesta::json(Json::array({cuentaDeCredito(saldo)}))
                                           : Respuesta::json(Json::array()));
        p.abrir(u"V6"_s);
        p.pasos(u"k1"_s, 1);
        p.tab()->botonDevolver()->click();
        auto *d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        QCOMPARE(p.e.servidor.solicitudesA("/cxc/12").value(0).consulta,
                 (QList<QPair<QString, QString>>{{u"solo_pendientes"_s, u"true"_s}}));
        QCOMPARE(d->etiquetaMonto()->text(), u"Monto a reembolsar: "_s + monto);
        // A missing label is read as an empty text, so one comparison covers the rows with a
        // breakdown and those without.
        QCOMPARE(d->etiquetaDesglose() ? d->etiquetaDesglose()->text() : QString(), desglose);
        QCOMPARE(d->campoMetodo()->isVisible(), conMetodo);
        // The warning appears only when the accounts could not be read. A settled account is a
        // normal answer and gets none.
        QCOMPARE(d->avisoCuenta() != nullptr, estadoCuentas != 200);
        if (d->avisoCuenta())
            QVERIFY(d->avisoCuenta()->texto().startsWith(
                u"No se pudo consultar la cuenta por cobrar de esta venta."_s));
        d->botonCerrar()->click();
        QTRY_VERIFY(!p.tab()->ocupado());
    }

    // The cancellation of a credit sale, partly returned and partly paid on account: what the
    // customer still owes is cancelled, and only what was paid and not returned goes back, the
    // way the account was paid.
    void cancelacionACredito()
    {
        // One unit of 221.00 is back, which leaves 666.40 - 221.00 = 445.40. Of that the customer
        // has paid 200.00 and owes 245.40, so the debt is dropped and only the 200.00 is refunded.
        PaginaDevoluciones p(Json::array({ventaACredito(1)}));
        p.e.servidor.responder(
            "GET", "/cxc/12",
            Respuesta::json(Json::array({cuentaDeCredito(245.4, {{"efectivo", 200.0}})})));
        p.abrir(u"V6"_s);
        p.tab()->botonCancelarVenta()->click();
        auto *d = p.dialogo<DialogoCancelarVenta>();
        QVERIFY(d);
        const QStringList textos = etiquetasDe(d);
        // The refund names cash because the only payment into the account was made in cash; the
        // sale itself lists no payments.
        QVERIFY2(textos.contains(u"V-106 · $200.00 por reembolsar en efectivo\nSe cancela lo que "
                                 u"el cliente aún debe de esta venta: $245.40\n(ya se "
                                 u"devolvieron $221.00 de $666.40)"_s),
                 qPrintable(textos.join(u" | "_s)));
        d->botonCerrar()->click();
        QTRY_VERIFY(!p.tab()->ocupado());
    }

    // The stateful fake: a sale made at the counter is found, one unit goes back, and after a
    // refresh the list's copy shows it.
    void ventaDelMostradorDevuelta()
    {
        // Set up by hand instead of with PaginaDevoluciones, because the sale has to exist before
        // the page loads its list for the first time.
        EntornoPagina e;
        // This fake keeps the sales and applies the returns itself, so the reloads below show the
        // result of the earlier calls and not a scripted answer.
        VentasFalsas ventas(e.servidor);
        ventas.fijarProducto(u"p1"_s, u"Balata delantera"_s, 450.0);
        Json cuerpo{{"id_empresa", "12"},
                    {"detalles", Json::array({Json{{"id_producto", "p1"}, {"cantidad", 2}}})},
                    {"pagos", Json::array()}};
        // The sale goes through the application's own client, and the wait makes sure it is stored
        // before the page opens.
        esperar(ApiService::client().post(u"/ventas"_s, cuerpo));
        QCOMPARE(ventas.cantidad(), 1);

        DevolucionesPage pagina(u"12"_s);
        pagina.show();
        QVERIFY(QTest::qWaitFor(
            [&] { return pagina.buscarVenta() && !pagina.buscarVenta()->buscando(); }, 20000));
        BuscarVentaTab *tab = pagina.buscarVenta();
        QCOMPARE(tab->tarjetas().size(), 1);
        QTest::mouseClick(tab->tarjetas()[0].tarjeta, Qt::LeftButton);
        tab->filas()[0].mas->click();
        tab->botonDevolver()->click();
        DialogoDevolucion *d = nullptr;
        // The search is inside the retried expression, so `d` is looked up again until the dialog
        // exists and is visible.
        QTRY_VERIFY((d = pagina.findChild<DialogoDevolucion *>()) && d->isVisible());
        d->campoMotivo()->establecerTexto(u"No le quedó"_s);
        d->botonConfirmar()->click();
        // Free again means that the request and the reload of the sale have both ended, so the row
        // can be read.
        QTRY_VERIFY(!tab->ocupado());
        QCOMPARE(ventas.devoluciones().size(), 1);
        QVERIFY(tab->filas()[0].detalle->text().endsWith(u"  ·  ya devueltos: 1"_s));
        tab->botonVolver()->click();
        // Going back alone would show the older copy of the list; the reload is what brings the
        // returned unit into it.
        pagina.recargar();
        QTRY_VERIFY(!tab->buscando());
        QTest::mouseClick(tab->tarjetas()[0].tarjeta, Qt::LeftButton);
        QVERIFY(tab->filas()[0].detalle->text().endsWith(u"  ·  ya devueltos: 1"_s));
        // 2 sold less 1 returned leaves 1.
        QCOMPARE(tab->filas()[0].disponibles->text(), u"de 1 disponibles"_s);
    }

    // Four prints on the same page: over the network, with no address, cancelled in the dialog and
    // with the company's data failing. A print is ignored while another runs, so each one waits
    // for the one before it to end.
    void reimpresion()
    {
        PaginaDevoluciones p;
        p.e.servidor.responder("GET", "/impresion/empresa/12",
                               Respuesta::json(Json{{"nombre", "Refacciones Ruiz"}}));
        // Listens on a local port of its own choosing, which the settings below point the ticket
        // at.
        ImpresoraFalsa impresora;
        PrinterSettings ajustes;
        ajustes.modo = ModoImpresion::redEscPos;
        ajustes.ip = u"127.0.0.1"_s;
        ajustes.puerto = impresora.puerto();
        // The page is not handed these settings; it sees them only once they are saved. That is
        // why each later change is saved too.
        ajustes.guardar();
        p.abrir(u"V1"_s);
        p.tab()->botonReimprimir()->click();
        QVERIFY(p.tab()->reimprimiendo());
        lanzarSinEsperar(p.tab()->reimprimirTicket()); // ignored while one runs
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()), u"Ticket enviado a imprimir"_s);
        // The ticket may arrive in pieces. Once the connection has closed, everything sent is in
        // `recibido`.
        QTRY_COMPARE(impresora.cerradas, 1);
        // ESC @, the ESC/POS command that resets the printer, has to come before any text, so that
        // no earlier format carries over.
        QVERIFY(impresora.recibido.startsWith("\x1B\x40"));
        QVERIFY(impresora.recibido.contains("V-101"));
        QVERIFY(impresora.recibido.contains("Balata"));
        // A single request for the company's data shows that the second call did no work.
        QCOMPARE(p.e.servidor.cuenta("/impresion/empresa/12", "GET"), 1);
        QVERIFY(!p.tab()->reimprimiendo());

        // An address made only of spaces counts as none, and the print stops with a message
        // instead of trying to connect.
        ajustes.ip = u"  "_s;
        ajustes.guardar();
        p.tab()->botonReimprimir()->click();
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                     u"Configura la IP de tu impresora de red en Configuración → Impresora"_s);
        QCOMPARE(PaginaDevoluciones::colorBarra(p.tab()), kRojo);

        // Puts a recorder in the place of the print dialog. A false answer plays the part of the
        // user cancelling it.
        auto dialogo = DialogoImpresionGrabador::instalar();
        dialogo->respuesta = false;
        // Default settings, which send the ticket through the dialog instead of to the network
        // printer.
        PrinterSettings().guardar();
        QTRY_VERIFY(!p.tab()->reimprimiendo());
        p.tab()->botonReimprimir()->click();
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()), u"Se canceló la impresión"_s);
        QCOMPARE(dialogo->abiertos, 1);
        // Takes the recorder away again, so that it does not stay in place for whatever prints
        // next.
        DialogoImpresion::establecer({});

        // The company's data could not be read: the failure's text, red.
        p.e.servidor.responder("GET", "/impresion/empresa/12",
                               Respuesta::error(500, u"Falla interna"_s));
        QTRY_VERIFY(!p.tab()->reimprimiendo());
        p.tab()->botonReimprimir()->click();
        QTRY_VERIFY(!p.tab()->reimprimiendo());
        QCOMPARE(PaginaDevoluciones::colorBarra(p.tab()), kRojo);
    }

    // Registered on the server although its answer cannot be read: success, the reload, and one
    // error report; never an invitation to send it again.
    void respuestaIlegibleEsExito_data()
    {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("devolucion") << false;
        QTest::newRow("cancelacion") << true;
    }
    void respuestaIlegibleEsExito()
    {
        QFETCH(bool, cancelar);
        PaginaDevoluciones p;
        // The error report goes to the same server, so it needs an answer too.
        p.e.servidor.responder("POST", "/errores/reportar-cliente",
                               Respuesta::json(Json::object()));
        p.e.servidor.responder("GET", "/ventas/detalle/V1", Respuesta::json(ventaV1()));
        // The status says that the write succeeded, but the body is plain text and not the
        // expected JSON. The page has to trust the status.
        const Respuesta ilegible = Respuesta::cruda("ok", "text/plain", cancelar ? 200 : 201);
        p.e.servidor.responder("POST", "/devoluciones", ilegible);
        p.e.servidor.responder("PUT", "/ventas/V1/cancelar", ilegible);
        p.abrir(u"V1"_s);
        // Needed for the return. In the cancellation row the chosen unit stays on the page and
        // must not get in the way.
        p.pasos(u"d1"_s, 1);
        DialogoMotivo *d = nullptr;
        if (cancelar) {
            p.tab()->botonCancelarVenta()->click();
            d = p.dialogo<DialogoCancelarVenta>();
        } else {
            p.tab()->botonDevolver()->click();
            d = p.dialogo<DialogoDevolucion>();
        }
        QVERIFY(d);
        escribirMotivo(d, u"Error de captura"_s);
        d->botonConfirmar()->click();
        // No figure is made up: a cancellation states what the reloaded sale says, a return
        // sends the cashier to "Historial".
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                     cancelar ? u"Venta cancelada. El stock ya se restauró. Reembolsa $530.50."_s
                              : u"Devolución registrada correctamente."_s);
        QTRY_VERIFY(!p.tab()->ocupado());
        // Only the return needs the note: the reloaded sale tells what a cancellation pays back,
        // but not the amount recorded for a single return.
        QCOMPARE(p.tab()->avisoMonto() != nullptr, !cancelar);
        if (!cancelar)
            QCOMPARE(p.tab()->avisoMonto()->texto(),
                     u"No se pudo leer cuánto registró el servidor por esta devolución: revisa el "
                     u"monto en \"Historial\" antes de reembolsar."_s);
        // The sale is read again exactly once, as after a normal answer.
        QCOMPARE(p.e.servidor.cuenta("/ventas/detalle/V1", "GET"), 1);
        // Retried because the report may reach the server after the page is free again.
        QTRY_COMPARE(p.e.servidor.cuenta("/errores/reportar-cliente", "POST"), 1);
    }

    // While the request runs nothing can send it again: the dialog's buttons, Esc, and the
    // page's actions and steppers.
    void unaSolaVez()
    {
        PaginaDevoluciones p;
        // The two delays open two windows to look into: 500 ms with the return on its way, then
        // 300 ms with the sale being reloaded.
        p.e.servidor.responder("POST", "/devoluciones",
                               Respuesta::json(devolucionJson(1), 201).conDemora(500ms));
        p.e.servidor.responder("GET", "/ventas/detalle/V1",
                               Respuesta::json(ventaV1()).conDemora(300ms));
        p.abrir(u"V1"_s);
        p.pasos(u"d1"_s, 1);
        p.tab()->botonDevolver()->click();
        // It is deleted once it closes.
        QPointer<DialogoDevolucion> d = p.dialogo<DialogoDevolucion>();
        QVERIFY(d);
        escribirMotivo(d, u"Pieza equivocada"_s);
        d->botonConfirmar()->click();
        // Checked right after the click, with no wait: the lock has to be on before control
        // returns to the event loop, or a fast second click could get in.
        QVERIFY(d->enviando());
        QVERIFY(!d->botonConfirmar()->isEnabled());
        QVERIFY(!d->botonCerrar()->isEnabled());
        // Presses again and then asks to close, which is what Esc does in a QDialog. Neither may
        // send anything or hide the dialog.
        d->botonConfirmar()->click();
        d->reject();
        QVERIFY(d->isVisible());
        QVERIFY(!p.tab()->botonDevolver()->isEnabled());
        QVERIFY(!p.tab()->botonCancelarVenta()->isEnabled());
        QVERIFY(!p.fila(u"d1"_s)->mas->isEnabled());
        lanzarSinEsperar(p.tab()->procesarDevolucion()); // a press that gets through anyway
        // The pointer turns null if the dialog is deleted first, so either outcome counts as
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT(!d || !d->isVisible(), 5000);
        // During the reload after it, still off.
        QVERIFY(p.tab()->ocupado());
        QVERIFY(!p.tab()->botonDevolver()->isEnabled());
        QTRY_VERIFY(!p.tab()->ocupado());
        // The reloaded V1 still has units to return, so the button comes back on.
        QVERIFY(p.tab()->botonDevolver()->isEnabled());
        // After the double press, the attempt to close and the direct call, the server has one
        // return.
        QCOMPARE(p.e.servidor.cuenta("/devoluciones", "POST"), 1);
    }

    // An unknown date is shown as unknown everywhere: cards, the open sale, the ticket, history.
    void sinFecha()
    {
        Json venta = ventaV1();
        // The key is missing altogether, and the sale still has to load instead of failing the
        // list.
        venta.erase("fecha_venta");
        PaginaDevoluciones p(Json::array({venta}));
        QCOMPARE(p.tab()->tarjetas()[0].fecha->text(), u"—"_s);
        p.abrir(u"V1"_s);
        QCOMPARE(p.tab()->subtituloVenta()->text(), u"Taller Ruiz · —"_s);

        p.e.servidor.responder("GET", "/impresion/empresa/12",
                               Respuesta::json(Json{{"nombre", "Refacciones Ruiz"}}));
        // Records the print job instead of showing a dialog, which gives the test the finished PDF
        // to read.
        auto dialogo = DialogoImpresionGrabador::instalar();
        p.tab()->botonReimprimir()->click();
        QTRY_COMPARE(PaginaDevoluciones::textoBarra(p.tab()), u"Ticket enviado a imprimir"_s);
        QCOMPARE(dialogo->trabajos.size(), 1);
        // The PDF is copied out before the recorder is taken away.
        const QByteArray pdf = dialogo->trabajos[0].pdf;
        DialogoImpresion::establecer({});
        QVERIFY(!pdf.isEmpty());
        // The ticket's text: no date of today on it.
        const QString hoy = enZonaActiva(QDateTime::currentDateTimeUtc()).toString(u"dd/MM/yyyy"_s);
        QVERIFY(!textoPdf(pdf).contains(hoy));
        QVERIFY(textoPdf(pdf).contains(u"—"_s));

        Json sinFecha = devolucionJson(1);
        sinFecha.erase("fecha");
        // Scripted before switching tabs, because showing the history starts its load.
        p.e.servidor.responder("GET", "/devoluciones/12", Respuesta::json(Json::array({sinFecha})));
        p.pagina->pestanas()->mostrarPestana(1);
        HistorialTab *h = p.pagina->historial();
        QTRY_VERIFY(h && !h->cargando());
        QCOMPARE(textosDeTarjetas(h->tarjetas(), u"subtitulo"_s),
                 QStringList{u"— · Efectivo · Ana"_s});
    }

    void historial()
    {
        PaginaDevoluciones p;
        Json lista = Json::array();
        // 45 returns make pages of 20, 20 and 5. The first has a method with its own label, the
        // second one that is shown as received, and the rest are by card.
        for (int i = 1; i <= 45; ++i)
            lista.push_back(devolucionJson(i, i == 1   ? "nota_credito"
                                              : i == 2 ? "vale"
                                                       : "tarjeta"));
        // Index 3 is the fourth return. Without folio and user both places have to show a dash.
        lista[3].erase("folio");
        lista[3].erase("nombre_usuario");
        p.e.servidor.responder("GET", "/devoluciones/12", Respuesta::json(lista));
        // Opened only so that the end of the test can check that coming back to this tab closes
        // it.
        p.abrir(u"V1"_s);
        p.pagina->pestanas()->mostrarPestana(1);
        HistorialTab *h = p.pagina->historial();
        QTRY_VERIFY(h && !h->cargando());
        QCOMPARE(h->encabezado()->textoCompleto(), u"45 devolución(es) registradas"_s);
        QCOMPARE(h->tarjetas().size(), 20);
        QCOMPARE(h->paginacion()->textoRango(), u"1–20 de 45"_s);
        const QStringList subtitulos = textosDeTarjetas(h->tarjetas(), u"subtitulo"_s);
        QCOMPARE(subtitulos[0], u"01/05/24 10:30 · Nota de crédito · Ana"_s);
        QCOMPARE(subtitulos[1], u"01/05/24 10:30 · vale · Ana"_s);
        QCOMPARE(subtitulos[3], u"01/05/24 10:30 · Tarjeta · —"_s);
        QCOMPARE(textosDeTarjetas(h->tarjetas(), u"titulo"_s)[3], u"— · V-101"_s);
        QCOMPARE(textosDeTarjetas(h->tarjetas(), u"monto"_s)[0], u"$300.00"_s);
        TarjetaDesplegable *primera = h->tarjetas()[0];
        QVERIFY(!primera->expandida());
        primera->establecerExpandida(true);
        // The reason and the lines are read after expanding the card.
        QCOMPARE(textosDeTarjetas({primera}, u"motivo"_s),
                 QStringList{u"Motivo: Pieza equivocada"_s});
        QCOMPARE(textosDeTarjetas({primera}, u"linea"_s), QStringList{u"2 × Balata — $300.00"_s});

        h->paginacion()->botonSiguiente()->click();
        h->paginacion()->botonSiguiente()->click();
        // Two steps forward reach the third page: 41 to 45, with nothing after it.
        QCOMPARE(h->paginacion()->textoRango(), u"41–45 de 45"_s);
        QVERIFY(!h->paginacion()->botonSiguiente()->isEnabled());
        QCOMPARE(h->tarjetas().size(), 5);

        // A failed refresh keeps the list and says why.
        p.e.servidor.responder("GET", "/devoluciones/12", Respuesta::error(500, u"Caído"_s));
        h->botonRecargar()->click();
        QTRY_VERIFY(!h->cargando());
        QVERIFY(
            PaginaDevoluciones::textoBarra(h).startsWith(u"No se pudo cargar el historial: "_s));
        QCOMPARE(PaginaDevoluciones::colorBarra(h), kRojo);
        // All 45 are still in memory and the third page is still showing its 5 cards.
        QCOMPARE(h->devoluciones().size(), 45);
        QCOMPARE(h->tarjetas().size(), 5);

        // Twenty or fewer: no pager. Back to the first page on a new load.
        lista.erase(lista.begin() + 20, lista.end());
        p.e.servidor.responder("GET", "/devoluciones/12", Respuesta::json(lista));
        p.pagina->recargar();
        QTRY_VERIFY(!h->cargando());
        // The list was on page three, which no longer exists. 20 cards show that the new load went
        // back to the first page.
        QCOMPARE(h->tarjetas().size(), 20);
        QVERIFY(!h->paginacion()->isVisible());

        // Back to the sales: the open sale is closed and the list loads again.
        p.pagina->pestanas()->mostrarPestana(0);
        QTRY_VERIFY(p.tab() && !p.tab()->buscando());
        QVERIFY(!p.tab()->ventaAbierta());
        // The constructor's load and the one on coming back; opening the sale asked for nothing.
        QCOMPARE(p.e.servidor.cuenta(Ruta::regex("^/ventas/12$")), 2);
    }

    void vacios_data()
    {
        QTest::addColumn<bool>("historial");
        QTest::newRow("ventas") << false;
        QTest::newRow("historial") << true;
    }
    void vacios()
    {
        QFETCH(bool, historial);
        // The page starts with no sales at all, which is already the whole case for the first row.
        PaginaDevoluciones p(Json::array());
        if (!historial) {
            QCOMPARE(p.tab()->textoVacio()->text(), u"No hay ventas para mostrar"_s);
            return;
        }
        // The delay gives time to see the loading text. An instant answer could replace it before
        // the check.
        p.e.servidor.responder("GET", "/devoluciones/12",
                               Respuesta::json(Json::array()).conDemora(300ms));
        p.pagina->pestanas()->mostrarPestana(1);
        HistorialTab *h = p.pagina->historial();
        QVERIFY(h);
        QCOMPARE(h->textoVacio()->text(), u"Cargando..."_s);
        QTRY_VERIFY(!h->cargando());
        // Only after the load may the tab say that there are no returns; before it, that would be
        // a guess.
        QCOMPARE(h->textoVacio()->text(), u"Sin devoluciones registradas"_s);
        QCOMPARE(h->encabezado()->textoCompleto(), u"0 devolución(es) registradas"_s);
    }

    // One bad sale fails the list, with the general text; what was loaded stays.
    void listaIlegible()
    {
        PaginaDevoluciones p;
        Json mala = ventaV1();
        // A sale without its total cannot be shown properly, and it has to fail the load instead
        // of appearing as zero.
        mala.erase("total");
        p.e.servidor.responder("GET", Ruta::regex("^/ventas/12$"),
                               Respuesta::json(Json::array({mala})));
        p.pagina->recargar();
        QTRY_VERIFY(!p.tab()->buscando());
        QCOMPARE(PaginaDevoluciones::textoBarra(p.tab()),
                 u"Ocurrió un error inesperado. Intenta de nuevo."_s);
        // The three cards are those of the first load; the failed one replaced nothing.
        QCOMPARE(p.tab()->tarjetas().size(), 3);

        // One good return and one with nearly everything missing. The good one is not shown by
        // itself, so the list below stays at 0.
        p.e.servidor.responder(
            "GET", "/devoluciones/12",
            Respuesta::json(Json::array({devolucionJson(1), Json{{"folio", "x"}}})));
        p.pagina->pestanas()->mostrarPestana(1);
        HistorialTab *h = p.pagina->historial();
        QTRY_VERIFY(h && !h->cargando());
        QCOMPARE(
            PaginaDevoluciones::textoBarra(h),
            u"No se pudo cargar el historial: Ocurrió un error inesperado. Intenta de nuevo."_s);
        QCOMPARE(h->devoluciones().size(), 0);
    }
};

// The include after it brings in the moc output, which a class with Q_OBJECT needs when it is
// declared in a source file.
TOVARAL_PRUEBA(TstDevolucionesPage)
#include "tst_devoluciones_page.moc"
