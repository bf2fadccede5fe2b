// The warranties page against the fake server: the tabs, the claims tab's all-or-nothing first
// load, counters, list and pager, the actions each state offers, both dialogs, and the writes
// that must run once and count as done on any 2xx.
#include "core/utils/fechas.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_ayuda.h"
#include "core/widgets/etiqueta_lineas.h"
#include "esperas.h"
#include "garantias_prueba.h"
#include "pages/garantias/dialogos_rma.h"
#include "pages/garantias/kpi_mini.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// QColor built from a QRgb drops the alpha byte and is opaque, so the leading FF has no effect.
// The tests that expect a failure compare colorBarra() with this value.
const QColor kRojoBarraRma(0xFFD32F2F);

// Reads the `accion` property and not the visible text, in the order botones() gives. A button
// without the property adds an empty string, so the comparison with the expected list fails and no
// button is passed over unseen.
QStringList textosBotones(const TarjetaRma *t)
{
    QStringList textos;
    for (QPushButton *b : t->botones())
        textos.append(b->property("accion").toString());
    return textos;
}

// Looks through the whole subtree of `raiz`. A missing label and a label with no text both give an
// empty string, so a check that a label is absent has to call findChild itself.
QString textoDe(const QWidget *raiz, const QString &nombre)
{
    const auto *l = raiz->findChild<QLabel *>(nombre);
    return l ? l->text() : QString();
}

// Starts from rmaJson's claim R1 and lets `extra` win key by key. The merge is shallow: a
// `historial` array in `extra` replaces the whole value under that key and is not appended to it.
Json reclamoCon(const char *estado, const Json &extra)
{
    Json r = rmaJson(u"R1"_s, estado);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

} // namespace

// Every test builds its own PaginaGarantias and then compares request counts as absolute numbers:
// the first load of the claims tab counts 1 per path and the reload after an accepted write makes
// it 2. The summary path `/rma/resumen/E1` serves as the sign that such a reload has begun. Slots
// ending in `_data` supply the rows for the slot of the same name.
class TstGarantiasPage : public QObject
{
    Q_OBJECT
private slots:
    // Card dates are compared as local text, so the zone has to be fixed before any page is built;
    // otherwise the expected hours would depend on the zone active at the time.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    // The page opens on "Cascos" without a claims request; the claims tab starts all five together
    // and shows the counters.
    void abreEnCascosYCargaJuntas()
    {
        PaginaGarantias p;
        QCOMPARE(p.pagina->pestanas()->pestanaActual(), GarantiasPage::indiceCascos);
        QCOMPARE(p.pagina->pestanas()->barra()->tabText(0), u"Cascos"_s);
        QCOMPARE(p.pagina->pestanas()->barra()->tabText(1), u"RMA / Garantías"_s);
        // tab() is null while the claims tab is off screen. Its contents exist only once the tab
        // has been shown, which is why the tests open it before they use tab().
        QVERIFY(!p.tab());
        // Only the cores tab asks for anything while it is on screen.
        QVERIFY(esperarCalma()); // in which the hidden tab asks for nothing
        QCOMPARE(p.e.servidor.cuenta(Ruta::prefijo("/rma")), 0);
        // Drops the requests the cores tab has made, so the count of five below is made up of the
        // claims tab's requests alone.
        p.e.servidor.limpiarRegistro();

        // Each answer takes a second: five arriving before the first answer were sent together.
        for (const char *ruta : {"/clientes/E1", "/productos/E1", "/proveedores/E1", "/rma/E1",
                                 "/rma/resumen/E1"})
            p.e.servidor.responder("GET", ruta,
                                   Respuesta::json(Json::array()).conDemora(1000ms));
        // The summary must be an object with its counters. This answer takes the place of the
        // empty array the loop has just set for the same path, which could not be read as a
        // summary.
        p.e.servidor.responder("GET", "/rma/resumen/E1",
                               Respuesta::json(resumenGarantiasJson()).conDemora(1000ms));
        p.pagina->pestanas()->mostrarPestana(GarantiasPage::indiceRma);
        QVERIFY(p.e.servidor.esperarSolicitudes(5, 800ms));
        // No answer is due yet, so the tab must still report that it is loading. The next wait
        // ends when that flag drops, with ten seconds as its upper limit.
        QVERIFY(p.tab()->cargando());
        QTRY_VERIFY_WITH_TIMEOUT(!p.tab()->cargando(), 10000);

        const QList<KpiMini *> kpis = p.tab()->kpis();
        // A failed QCOMPARE leaves the test function, so this check also guards the indexing of
        // kpis[0] and kpis[3] further down.
        QCOMPARE(kpis.size(), 4);
        QStringList vistos;
        // Label and value are joined into one text per counter, so a single list comparison covers
        // wording, number format and order.
        for (KpiMini *k : kpis)
            vistos << k->etiqueta() + u'=' + k->valor();
        QCOMPARE(vistos, (QStringList{u"Abiertas=7"_s, u"En revisión=2"_s, u"Con proveedor=3"_s,
                                      u"Reembolsado (mes)=$1,234.50"_s}));
        QCOMPARE(kpis[0]->color(), QRgb(0xFF38BDF8));
        QCOMPARE(kpis[3]->color(), QRgb(0xFF22C55E));
        QVERIFY(p.formulario());
    }

    // One failed source (a summary without "resueltas_mes") drops the other four.
    void primeraCargaTodoONada()
    {
        // None of the four counters on screen shows `resueltas_mes`, yet the summary cannot be
        // read without it. Erasing it makes one source fail on decoding while the server still
        // answers the request.
        Json resumen = resumenGarantiasJson();
        resumen.erase("resueltas_mes");
        PaginaGarantias p(rmasJson(3), resumen);
        QVERIFY(p.abrirRma());
        QVERIFY(p.tab()->kpis().isEmpty());
        // The server did hand out three claims, so an empty list here means they were thrown away
        // with the failed summary.
        QVERIFY(p.tab()->rmas().isEmpty());
        QCOMPARE(p.colorBarra(), kRojoBarraRma);
        // A decoding failure has no message from the server to show, so the bar carries the
        // general text. Compare accionRechazada, where the server's own words appear.
        QCOMPARE(p.textoBarra(), u"Ocurrió un error inesperado. Intenta de nuevo."_s);
        NuevoRmaView *f = p.formulario();
        // The expected count is one and not zero: each combo keeps one entry of its own when it
        // has no loaded data.
        QCOMPARE(f->campoCliente()->combo()->count(), 1);
        QCOMPARE(f->campoProveedor()->combo()->count(), 1);
        // The product source has no combo to count, so it is checked through the search box: after
        // the failed load the typed text must find nothing.
        f->busqueda()->setText(u"filtro"_s);
        QVERIFY(f->coincidencias().isEmpty());
        ListaRmaView *lista = p.misRma();
        // isVisibleTo asks whether the label would show if `lista` were shown, so the result does
        // not depend on the state of the window around it.
        QVERIFY(lista->textoVacio()->isVisibleTo(lista));
        QCOMPARE(lista->textoVacio()->text(), u"Sin registros de garantía"_s);
        QVERIFY(lista->tarjetas().isEmpty());
    }

    // Showing the tab again rebuilds it: all five again, on "Nuevo registro".
    void volverALaPestanaRecarga()
    {
        PaginaGarantias p;
        QVERIFY(p.abrirRma());
        // Leaves the default sub-tab on purpose. Without this step the later check for sub-tab 0
        // would pass even if the old tab had been kept.
        p.misRma();
        p.pagina->pestanas()->mostrarPestana(GarantiasPage::indiceCascos);
        // Leaving the claims tab discards it, so pointers taken from it before this switch must
        // not be used again.
        QVERIFY(!p.tab());
        QVERIFY(p.abrirRma());
        QCOMPARE(p.e.servidor.cuenta("/rma/E1"), 2);
        QCOMPARE(p.e.servidor.cuenta("/clientes/E1"), 2);
        QCOMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        QCOMPARE(p.tab()->subPestanas()->pestanaActual(), 0);
        QVERIFY(p.formulario());
    }

    // Twenty-one claims are one more than a page holds: page 1 shows R1 to R20 and the range text
    // `1–20 de 21`, and page 2 shows R21 alone. The test then checks where the view stands after a
    // page change and after an action.
    void paginacion()
    {
        PaginaGarantias p(rmasJson(21));
        QVERIFY(p.abrirRma());
        ListaRmaView *lista = p.misRma();
        QCOMPARE(lista->tarjetas().size(), 20);
        QVERIFY(lista->paginacion()->isVisibleTo(lista));
        QCOMPARE(lista->paginacion()->textoRango(), u"1–20 de 21"_s);
        // Scrolls to the bottom before changing page. Otherwise the bar could already be at 0 and
        // the check after the click would prove nothing about the jump to the top.
        lista->desplazable()->verticalScrollBar()->setValue(
            lista->desplazable()->verticalScrollBar()->maximum());
        lista->paginacion()->botonSiguiente()->click();
        QCOMPARE(lista->tarjetas().size(), 1);
        QCOMPARE(lista->tarjetas()[0]->rma().idRma, u"R21"_s);
        // The scroll position is waited for, while the cards are compared directly: the new cards
        // must be there as soon as click() returns, but the bar may settle once events run.
        QTRY_COMPARE(lista->desplazable()->verticalScrollBar()->value(), 0);

        // An action on page 2 reloads the list, which starts on page 1 again.
        p.e.servidor.responder("PUT", "/rma/R21/revision-tecnica",
                               Respuesta::json(rmaJson(u"R21"_s, "revision_tecnica")));
        p.tarjeta(u"R21"_s)->boton(u"Iniciar revisión técnica"_s)->click();
        // This count rises when the server receives the request, before the page has applied the
        // answers. The page number and the card count are therefore waited for as well.
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        QTRY_COMPARE(lista->pagina(), 0);
        QTRY_COMPARE(lista->tarjetas().size(), 20);
        QCOMPARE(lista->tarjetas()[0]->rma().idRma, u"R1"_s);
    }

    // Each row pairs a state code with the `accion` names in display order. The closed states
    // `resuelta` and `cancelada` offer nothing. An unknown code such as `en_bodega` is still
    // treated as open and keeps just "Cancelar".
    void botonesPorEstado_data()
    {
        QTest::addColumn<QByteArray>("estado");
        QTest::addColumn<QStringList>("botones");
        QTest::newRow("recibido") << "recibido"_ba
                                  << QStringList{u"Iniciar revisión técnica"_s,
                                                 u"Enviar a proveedor"_s, u"Cancelar"_s};
        QTest::newRow("revision") << "revision_tecnica"_ba
                                  << QStringList{u"Enviar a proveedor"_s, u"Aprobar"_s,
                                                 u"Rechazar"_s, u"Cancelar"_s};
        QTest::newRow("proveedor") << "enviado_proveedor"_ba
                                   << QStringList{u"Aprobar"_s, u"Rechazar"_s, u"Cancelar"_s};
        QTest::newRow("aprobada") << "aprobada"_ba
                                  << QStringList{u"Resolver"_s, u"Cancelar"_s};
        QTest::newRow("rechazada") << "rechazada"_ba
                                   << QStringList{u"Resolver"_s, u"Cancelar"_s};
        QTest::newRow("resuelta") << "resuelta"_ba << QStringList{};
        QTest::newRow("cancelada") << "cancelada"_ba << QStringList{};
        QTest::newRow("desconocido") << "en_bodega"_ba << QStringList{u"Cancelar"_s};
    }
    void botonesPorEstado()
    {
        QFETCH(QByteArray, estado);
        QFETCH(QStringList, botones);
        // rmaJson takes a C string, which is why the column is a QByteArray. constData() stays
        // valid here because `estado` lives until the end of the test.
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, estado.constData())}));
        QVERIFY(p.abrirRma());
        p.misRma();
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        QVERIFY(t);
        QCOMPARE(textosBotones(t), botones);
        // The card has not been opened, so the buttons compared above belong to its collapsed
        // form.
        QVERIFY(!t->expandida());
    }

    // Title, subtitle and the opened card's lines.
    void contenidoDeLaTarjeta()
    {
        // The amount is given as text and must still be shown as money: "150.5" becomes `$150.50`.
        // The second history entry has neither user nor date, which exercises the fallbacks for
        // both.
        Json conTodo = reclamoCon("resuelta",
                                  Json{{"nombre_proveedor", "Autopartes Norte"},
                                       {"dictamen", "Falla de fábrica"},
                                       {"tipo_resolucion", "reembolso"},
                                       {"monto_reembolso", "150.5"},
                                       {"historial", Json::array({Json{{"estado_nuevo", "aprobada"},
                                                                       {"nombre_usuario", "Ana"},
                                                                       {"fecha", "2024-05-02T16:00:00Z"}},
                                                                  Json{{"estado_nuevo", "resuelta"}}})}});
        // The keys are removed, not set to null. The card has to fill each gap with its own text:
        // `—` for the folio, `Sin cliente` for the customer and `—` for the date.
        Json sinNada = rmaJson(u"R2"_s, "en_bodega");
        sinNada.erase("folio");
        sinNada.erase("nombre_cliente");
        sinNada.erase("fecha_recepcion");
        PaginaGarantias p(Json::array({conTodo, sinNada}));
        QVERIFY(p.abrirRma());
        p.misRma();
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        // The title is an EtiquetaLineas read through texto(), so it is looked up directly and not
        // with textoDe, which searches for a QLabel.
        QCOMPARE(t->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(),
                 u"RMA-R1  ·  Alternador 12V"_s);
        QCOMPARE(t->findChild<EtiquetaInsignia *>()->text(), u"RESUELTA"_s);
        QCOMPARE(textoDe(t, u"subtitulo"_s), u"Taller Ruiz · 01/05/24 10:30"_s);
        // The card starts collapsed, so it is opened before the detail lines are read.
        t->establecerExpandida(true);
        QCOMPARE(textoDe(t, u"motivo"_s), u"Motivo: No carga"_s);
        QCOMPARE(textoDe(t, u"proveedor"_s), u"Proveedor: Autopartes Norte"_s);
        QCOMPARE(textoDe(t, u"dictamen"_s), u"Dictamen: Falla de fábrica"_s);
        QCOMPARE(textoDe(t, u"resolucion"_s), u"Resolución: reembolso — $150.50"_s);
        // The labels of all history entries share one object name. findChildren collects them, and
        // the comparison also requires them to follow the order of the `historial` array.
        QStringList historial;
        for (QLabel *l : t->findChildren<QLabel *>(u"historial"_s))
            historial << l->text();
        QCOMPARE(historial, (QStringList{u"APROBADA · Ana"_s, u"RESUELTA · "_s}));
        QStringList fechas;
        for (QLabel *l : t->findChildren<QLabel *>(u"fechaHistorial"_s))
            fechas << l->text();
        // 16:00 UTC on 2 May is 10:00 in Mexico City, six hours behind, and the day comes before
        // the month: `02/05/24 10:00`. The entry without a date shows a dash and not the current
        // time.
        QCOMPARE(fechas, (QStringList{u"02/05/24 10:00"_s, u"—"_s}));

        TarjetaRma *otra = p.tarjeta(u"R2"_s);
        QCOMPARE(otra->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(),
                 u"—  ·  Alternador 12V"_s);
        QCOMPARE(otra->findChild<EtiquetaInsignia *>()->text(), u"EN_BODEGA"_s);
        QCOMPARE(textoDe(otra, u"subtitulo"_s), u"Sin cliente · —"_s);
        QVERIFY(!otra->findChild<QLabel *>(u"resolucion"_s));
        QVERIFY(!otra->findChild<QLabel *>(u"encabezadoHistorial"_s));
    }

    // "Cancelar" sends at once; the buttons stay off until the reload; only the reloaded list
    // changes the card.
    void cancelarAlInstante()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s)}));
        QVERIFY(p.abrirRma());
        p.misRma();
        // The 300 ms delay keeps the write in flight while the busy state and the extra clicks are
        // checked.
        p.e.servidor.responder("PUT", "/rma/R1/cancelar",
                               Respuesta::json(rmaJson(u"R1"_s, "cancelada")).conDemora(300ms));
        // Set after the page has loaded its first list, so `cancelada` can reach the card only
        // through a new GET.
        p.e.servidor.responder("GET", "/rma/E1",
                               Respuesta::json(Json::array({rmaJson(u"R1"_s, "cancelada")})));
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        t->boton(u"Cancelar"_s)->click();
        QVERIFY(t->ocupada());
        for (QPushButton *b : t->botones())
            QVERIFY(!b->isEnabled());
        // click() on a disabled QPushButton does nothing. These two presses stand for an impatient
        // user and must add neither another action nor a second cancellation.
        t->boton(u"Iniciar revisión técnica"_s)->click();
        t->boton(u"Cancelar"_s)->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/cancelar", "PUT"), 1);
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/revision-tecnica"), 0);
        // value(0) yields a default request if none was recorded, so a missing one fails the
        // comparison without an index error. The body is an empty JSON object, not an empty
        // string.
        QCOMPARE(p.e.servidor.solicitudesA("/rma/R1/cancelar").value(0).cuerpo, "{}"_ba);
        // The card is looked up again on each try because the reload may replace the card objects.
        // `t` belongs to the old list and is not touched after this point.
        QTRY_VERIFY(p.tarjeta(u"R1"_s) && p.tarjeta(u"R1"_s)->rma().estado == u"cancelada"_s);
        QVERIFY(p.tarjeta(u"R1"_s)->botones().isEmpty());
        QVERIFY(p.textoBarra().isEmpty());
    }

    // A refused action: red bar with the server's message, list as it was, buttons back on.
    void accionRechazada()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s)}));
        QVERIFY(p.abrirRma());
        p.misRma();
        // A 409 means the action was not applied. Its text must reach the bar unchanged, unlike
        // the general message used for a decoding failure.
        p.e.servidor.responder("PUT", "/rma/R1/enviar-proveedor",
                               Respuesta::error(409, u"El proveedor no acepta garantías"_s));
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        t->boton(u"Enviar a proveedor"_s)->click();
        QTRY_COMPARE(p.textoBarra(), u"El proveedor no acepta garantías"_s);
        QCOMPARE(p.colorBarra(), kRojoBarraRma);
        // `t` can still be used here because a refused action does not reload the list, so the
        // card is not rebuilt. Its release is waited for separately from the bar's text.
        QTRY_VERIFY(!t->ocupada());
        QVERIFY(t->boton(u"Enviar a proveedor"_s)->isEnabled());
        QCOMPARE(p.e.servidor.cuenta("/rma/E1"), 1);
    }

    // Follows a rejection through its dialog: a blank ruling is stopped in the form, then a real
    // one is sent trimmed, with the decision in the query and the text in the body.
    void dictamen()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "revision_tecnica")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        p.e.servidor.responder("PUT", "/rma/R1/dictamen",
                               Respuesta::json(rmaJson(u"R1"_s, "rechazada")));
        p.tarjeta(u"R1"_s)->boton(u"Rechazar"_s)->click();
        auto *d = p.dialogo<DialogoDictamen>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Rechazar garantía"_s);
        QCOMPARE(d->botonAceptar()->text(), u"Rechazar"_s);
        QCOMPARE(d->campoDictamen()->textoPista(),
                 u"Resultado de la evaluación. Campo obligatorio."_s);

        // Three spaces count as empty. The text is trimmed before the required-field check, so the
        // dialog stays open with the error and no request leaves.
        d->campoDictamen()->establecerTexto(u"   "_s);
        d->botonAceptar()->click();
        QCOMPARE(d->campoDictamen()->error(), u"Este campo es obligatorio."_s);
        QVERIFY(d->isVisible());
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/dictamen"), 0);

        // An accepted dialog may be deleted once it closes. The QPointer then becomes null, so the
        // last check can accept either a hidden dialog or one that is gone, where the plain
        // pointer `d` could dangle.
        QPointer<QDialog> vigilado(d);
        d->campoDictamen()->establecerTexto(u"  Golpe visible "_s);
        d->botonAceptar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        const Solicitud s = p.e.servidor.solicitudesA("/rma/R1/dictamen").value(0);
        QCOMPARE(s.metodo, "PUT"_ba);
        // "Rechazar" and "Aprobar" share one path and one dialog class; `aprobar` in the query is
        // what tells them apart.
        QCOMPARE(s.consultaCruda, "aprobar=false"_ba);
        QCOMPARE(s.cuerpo, R"({"dictamen":"Golpe visible"})"_ba);
        QTRY_VERIFY(!vigilado || !vigilado->isVisible());
    }

    // Closing a dialog sends nothing and gives the buttons back.
    void dialogoCerradoNoEnvia()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "enviado_proveedor")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        t->boton(u"Aprobar"_s)->click();
        auto *d = p.dialogo<DialogoDictamen>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Aprobar garantía"_s);
        // The card is busy from the moment the dialog opens, before anything is sent, so no second
        // action can be started on the claim behind it.
        QVERIFY(t->ocupada());
        d->campoDictamen()->establecerTexto(u"Bien"_s);
        d->botonCancelar()->click();
        QTRY_VERIFY(!t->ocupada());
        // The trailing slash limits the prefix to action paths of R1, such as `/rma/R1/dictamen`.
        // The list at `/rma/E1` and the summary are not counted.
        QCOMPARE(p.e.servidor.cuenta(Ruta::prefijo("/rma/R1/")), 0);
    }

    // An empty `error` marks an amount that must be accepted, and both accepted rows must send
    // 150.5. One comma is read as the decimal mark, so `1,234.50`, with comma and point together,
    // is refused and not guessed at. Zero and negative amounts are invalid, while blanks get the
    // required-field message.
    void montoDeReembolso_data()
    {
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("error");
        QTest::newRow("coma decimal") << u"150,50"_s << QString();
        QTest::newRow("punto") << u" 150.5 "_s << QString();
        QTest::newRow("cero") << u"0"_s << u"Escribe un monto válido."_s;
        QTest::newRow("negativo") << u"-5"_s << u"Escribe un monto válido."_s;
        QTest::newRow("miles con coma") << u"1,234.50"_s << u"Escribe un monto válido."_s;
        QTest::newRow("letras") << u"cien"_s << u"Escribe un monto válido."_s;
        QTest::newRow("vacio") << u"  "_s << u"Este campo es obligatorio."_s;
    }
    void montoDeReembolso()
    {
        QFETCH(QString, monto);
        QFETCH(QString, error);
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "aprobada")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        p.e.servidor.responder("POST", "/rma/R1/resolver",
                               Respuesta::json(rmaJson(u"R1"_s, "resuelta")));
        p.tarjeta(u"R1"_s)->boton(u"Resolver"_s)->click();
        auto *d = p.dialogo<DialogoResolver>();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), u"Resolver garantía"_s);
        // Refund is the preselected type for an approved claim, so the amount field exists without
        // any choice in the combo.
        QCOMPARE(d->tipo(), u"reembolso"_s);
        QVERIFY(d->campoTipo() && !d->avisoRechazo());
        d->campoMonto()->establecerTexto(monto);
        d->botonAceptar()->click();
        if (!error.isEmpty()) {
            QCOMPARE(d->campoMonto()->error(), error);
            QVERIFY(d->isVisible());
            QVERIFY(esperarCalma()); // a refused form sends nothing
            QCOMPARE(p.e.servidor.cuenta("/rma/R1/resolver"), 0);
            return;
        }
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/R1/resolver"), 1);
        // The amount goes out as a JSON number, not as the typed text, and untouched notes leave
        // no `notas` key in the body.
        QCOMPARE(p.e.servidor.solicitudesA("/rma/R1/resolver").value(0).cuerpo,
                 R"({"tipo_resolucion":"reembolso","monto_reembolso":150.5})"_ba);
    }

    // Replacement hides the amount (and keeps it for a return to the refund); a rejected
    // claim has no choice and closes without action.
    void tiposDeResolucion()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "aprobada"), rmaJson(u"R2"_s, "rechazada")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        // One pattern serves both claims. It answers with R1 even for R2, which does not matter
        // here because the checks look at the requests sent and the cards are refreshed from the
        // list.
        p.e.servidor.responder("POST", Ruta::regex("^/rma/R\\d/resolver$"),
                               Respuesta::json(rmaJson(u"R1"_s, "resuelta")));
        p.tarjeta(u"R1"_s)->boton(u"Resolver"_s)->click();
        auto *d = p.dialogo<DialogoResolver>();
        QVERIFY(d);
        d->campoMonto()->establecerTexto(u"99"_s);
        QComboBox *combo = d->campoTipo()->combo();
        combo->setCurrentIndex(1);
        // setCurrentIndex called from code does not emit activated(), which QComboBox reserves for
        // a user's choice. The test emits it by hand so the dialog reacts as it would to a real
        // selection.
        emit combo->activated(1);
        QCOMPARE(d->tipo(), u"reemplazo"_s);
        // campoMonto() is null while replacement is selected, so it has to be fetched again after
        // each change of type and never kept across one.
        QVERIFY(!d->campoMonto());
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(d->campoMonto()->texto(), u"99"_s);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        d->campoNotas()->establecerTexto(u" Pieza nueva "_s);
        d->botonAceptar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/R1/resolver"), 1);
        // The 99 typed earlier is still remembered by the dialog but must not be sent: a
        // replacement carries its type and the trimmed notes, with no `monto_reembolso`.
        QCOMPARE(p.e.servidor.solicitudesA("/rma/R1/resolver").value(0).cuerpo,
                 R"({"tipo_resolucion":"reemplazo","notas":"Pieza nueva"})"_ba);
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);

        // The reload after R1 may rebuild the cards, so R2's is looked up on each try, with the
        // null test first.
        QTRY_VERIFY(p.tarjeta(u"R2"_s) && !p.tarjeta(u"R2"_s)->ocupada());
        p.tarjeta(u"R2"_s)->boton(u"Resolver"_s)->click();
        auto *r = p.dialogo<DialogoResolver>();
        // The lookup must return the new dialog for R2 and not the one used for R1. Just the
        // addresses are compared, so `d` is not read after its dialog was accepted.
        QVERIFY(r && r != d);
        QVERIFY(!r->campoTipo() && !r->campoMonto());
        QCOMPARE(r->avisoRechazo()->text(), u"Se cerrará como \"rechazo sin acción\"."_s);
        r->botonAceptar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/R2/resolver"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/rma/R2/resolver").value(0).cuerpo,
                 R"({"tipo_resolucion":"rechazo_sin_accion"})"_ba);
    }

    // A 2xx whose body is not JSON: the refund is done; no error, the list reloads.
    void respuestaIlegibleEsExito()
    {
        // A rejected claim needs no input in its dialog, so accepting it at once sends the write.
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "rechazada")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        p.e.servidor.responder("POST", "/rma/R1/resolver", Respuesta::cruda("<html>ok</html>"));
        // Gives `/errores/cliente` an empty success in case the unreadable answer is reported
        // there. The test does not require that request.
        p.e.servidor.responder("POST", "/errores/cliente", Respuesta::vacia(204));
        p.tarjeta(u"R1"_s)->boton(u"Resolver"_s)->click();
        auto *d = p.dialogo<DialogoResolver>();
        QVERIFY(d);
        QPointer<QDialog> vigilado(d);
        d->botonAceptar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        QCOMPARE(p.e.servidor.cuenta("/rma/E1"), 2);
        QVERIFY(p.textoBarra().isEmpty());
        QTRY_VERIFY(!vigilado || !vigilado->isVisible());
    }

    // A double press on "Confirmar resolución" while the first runs sends one refund.
    void dobleConfirmacionUnSoloEnvio()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "aprobada")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        // Half a second in flight leaves room for the second click, the Escape key and the click
        // on the card.
        p.e.servidor.responder(
            "POST", "/rma/R1/resolver",
            Respuesta::json(rmaJson(u"R1"_s, "resuelta")).conDemora(500ms));
        TarjetaRma *t = p.tarjeta(u"R1"_s);
        t->boton(u"Resolver"_s)->click();
        auto *d = p.dialogo<DialogoResolver>();
        QVERIFY(d);
        d->campoMonto()->establecerTexto(u"150"_s);
        d->botonAceptar()->click();
        // No events are processed between the two clicks, so the first one must block the second
        // before it returns. A guard set later, from the event loop, would let both through.
        d->botonAceptar()->click();
        // Escape rejects a QDialog by default. Here the dialog has to ignore it, because closing
        // would hide the outcome of a write already sent.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QVERIFY(!d->botonAceptar()->isEnabled());
        t->boton(u"Resolver"_s)->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 2);
        // Counting right after the reload could miss a late duplicate. Waiting for the traffic to
        // settle makes the single POST below conclusive.
        QVERIFY(esperarCalma()); // the repeated clicks send nothing more
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/resolver"), 1);
    }

    // A failed write in a dialog keeps it open with what was typed and the reason in it.
    void fallaEnDialogoConservaLoEscrito()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s, "aprobada")}));
        QVERIFY(p.abrirRma());
        p.misRma();
        p.e.servidor.responder("POST", "/rma/R1/resolver",
                               Respuesta::error(422, u"El monto excede la venta"_s));
        p.tarjeta(u"R1"_s)->boton(u"Resolver"_s)->click();
        auto *d = p.dialogo<DialogoResolver>();
        d->campoMonto()->establecerTexto(u"5000"_s);
        d->botonAceptar()->click();
        // The reason appears inside the dialog. `d` can be read without a QPointer here because a
        // failed write leaves the dialog open.
        QTRY_VERIFY(d->avisoError()->isVisible());
        QVERIFY(d->isVisible());
        QCOMPARE(d->campoMonto()->texto(), u"5000"_s);
        QVERIFY(d->botonAceptar()->isEnabled());
        // One list request, the first load: a refused write causes no reload.
        QCOMPARE(p.e.servidor.cuenta("/rma/E1"), 1);
        // Closes the dialog that the failure left open, so it does not outlast the test's own
        // steps.
        d->reject();
    }

    // Two actions whose reloads finish out of order: the newest reload is the one shown.
    void ganaLaRecargaMasNueva()
    {
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s), rmaJson(u"R2"_s)}));
        QVERIFY(p.abrirRma());
        ListaRmaView *lista = p.misRma();
        p.e.servidor.responder("PUT", Ruta::regex("^/rma/R\\d/cancelar$"),
                               Respuesta::json(rmaJson(u"R1"_s, "cancelada")));
        // Queued after the first load, so these answers go to the reloads in order: the first
        // action's reload gets R9 after 700 ms, and the second action's reload gets both cancelled
        // claims at once.
        p.e.servidor.encolar("GET", "/rma/E1",
                             {Respuesta::json(Json::array({rmaJson(u"R9"_s)})).conDemora(700ms),
                              Respuesta::json(Json::array({rmaJson(u"R1"_s, "cancelada"),
                                                           rmaJson(u"R2"_s, "cancelada")}))});
        p.tarjeta(u"R1"_s)->boton(u"Cancelar"_s)->click();
        // The first reload must have reached the server before the second action starts. Otherwise
        // the queued answers could be paired with the wrong reloads.
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/E1"), 2);
        p.tarjeta(u"R2"_s)->boton(u"Cancelar"_s)->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/rma/resumen/E1"), 3);
        QVERIFY(esperarQueLlegue(p.e.servidor, "/rma/E1", 3)); // the slow one too, dropped
        // The slow list holds a single claim, so two cards show that its late arrival did not
        // overwrite the newer result.
        QCOMPARE(lista->tarjetas().size(), 2);
        QCOMPARE(lista->tarjetas()[1]->rma().estado, u"cancelada"_s);
    }
};

TOVARAL_PRUEBA(TstGarantiasPage)
#include "tst_garantias_page.moc"
