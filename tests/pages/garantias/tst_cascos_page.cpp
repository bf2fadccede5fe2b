// The cores tab against the fake server: its counters, "Cobrar" (what each sale line offers,
// the charge that runs once and counts as done on any 2xx, the newest search winning) and
// "Pendientes" (states, pager and the return and write-off actions).
#include "cascos_prueba.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "esperas.h"
#include "pages/garantias/garantias_page.h"
#include "pages/garantias/kpi_mini.h"
#include "pages/garantias/rma_tab.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Compared with the bar's background: red stands for a refused write and green for a charge taken
// as done.
const QColor kRojoBarra(0xFFD32F2F);
const QColor kVerdeBarra(0xFF388E3C);

// A missing label gives an empty text, so the test fails on the comparison and shows the expected
// text instead of crashing on a null pointer.
QString texto(const QWidget *raiz, const QString &nombre)
{
    const auto *l = raiz->findChild<QLabel *>(nombre);
    return l ? l->text() : QString();
}

QList<QPushButton *> botones(const QWidget *raiz, const QString &nombre)
{
    // Searches the whole tree below `raiz` and returns an empty list when nothing matches. That is
    // why callers either check the size or use value(0), which gives null.
    return raiz->findChildren<QPushButton *>(nombre);
}

} // namespace

// Each test has its own server and tab, so request counts start from zero; tests still compare
// against a count taken just before the action when the first load already made requests.
class TstCascosPage : public QObject
{
    Q_OBJECT
private slots:
    // The expected hours depend on this zone: 16:30 UTC is shown as 10:30.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void contadores()
    {
        TabCascos t;
        t.abrir();
        QTRY_COMPARE(t.tab->kpis().size(), 4);
        QStringList vistos;
        // Label and value are joined so that one comparison checks the texts, the formats and the
        // order. 1234 becomes "1,234", 185100.5 becomes "$185,100.50" and the text "2" reads as 2.
        for (KpiMini *k : t.tab->kpis())
            vistos << k->etiqueta() + u'=' + k->valor();
        QCOMPARE(vistos, (QStringList{u"Pendientes=1,234"_s, u"Pasivo=$185,100.50"_s,
                                      u"Devueltos (mes)=5"_s, u"Perdidos (mes)=2"_s}));
        QCOMPARE(t.tab->kpis()[1]->color(), QRgb(0xFF7C5CFF));
        QCOMPARE(t.tab->subPestanas()->pestanaActual(), CascosTab::indiceCobrar);
    }

    // What each line offers, and a charge that sends the line's amount once.
    void lineasYCobro()
    {
        TabCascos t;
        t.e.servidor.responder("POST", "/cascos", Respuesta::json(cascoJson(1), 201));
        t.abrir();
        QTRY_VERIFY(!t.cobrar()->cargando());
        // The ticked box and the limits of 60 days and 40 sales are part of the first search. The
        // limit of 40 matters again in the test with a full list.
        QCOMPARE(t.e.servidor.solicitudesA("/ventas/E1").constLast().consultaCruda,
                 "dias=60&limit=40&solo_con_casco_pendiente=true"_ba);
        QCOMPARE(t.cobrar()->tarjetas().size(), 1);
        TarjetaDesplegable *tarjeta = t.cobrar()->tarjetas()[0];
        QVERIFY(!tarjeta->expandida());
        // The sale came with a null customer, which is shown as "Mostrador".
        QCOMPARE(texto(tarjeta, u"titulo"_s), u"VTA-12  ·  Mostrador"_s);
        QCOMPARE(texto(tarjeta, u"fecha"_s), u"01/05/24 10:30"_s);
        // Line 1 charges; line 2 needs no core whatever "ya_tiene_casco" says; line 3 is done.
        const QList<QPushButton *> cobrar = botones(tarjeta, u"cobrar"_s);
        QCOMPARE(cobrar.size(), 1);
        QCOMPARE(cobrar[0]->text(), u"Cobrar $150.00"_s);
        // L2 has "ya_tiene_casco" set, yet it counts here and not among the charged lines, so
        // "requiere_casco" is looked at first.
        QCOMPARE(tarjeta->findChildren<QLabel *>(u"sinCasco"_s).size(), 1);
        QCOMPARE(tarjeta->findChildren<QLabel *>(u"yaCobrado"_s).size(), 1);

        // Both counts are taken before the charge, so the checks below measure only the reloads
        // that it causes.
        const int resumenes = t.e.servidor.cuenta("/cascos/resumen/E1");
        const int busquedas = t.e.servidor.cuenta("/ventas/E1");
        tarjeta->establecerExpandida(true);
        cobrar[0]->click();
        QTRY_COMPARE(t.textoBarra(), u"Casco de $150.00 cobrado sobre VTA-12"_s);
        QCOMPARE(t.colorBarra(), kVerdeBarra);
        // The product id comes from the line, "P-L1", and the amount is the line's own 150.
        const Solicitud s = t.e.servidor.solicitudesA("/cascos", "POST").constFirst();
        QCOMPARE(s.cuerpo, R"({"id_empresa":"E1","id_venta":"V12","id_producto":"P-L1","monto":150.0})"_ba);
        // A finished charge refreshes the counters and searches the sales again, once each.
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/resumen/E1"), resumenes + 1);
        QTRY_COMPARE(t.e.servidor.cuenta("/ventas/E1"), busquedas + 1);

        // Changing the box is enough to start a search; there is no button to press.
        t.cobrar()->soloPendientes()->setChecked(false);
        QTRY_COMPARE(t.e.servidor.solicitudesA("/ventas/E1").constLast().consultaCruda,
                     "dias=60&limit=40&solo_con_casco_pendiente=false"_ba);
    }

    void cobroTerminaAsi_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        // How the server delivers its answer is a column of its own, since a lost answer cannot be
        // described by a status and a body.
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<QString>("barra");
        QTest::addColumn<QColor>("color");
        // Short name for the rows whose answer arrives whole.
        const auto normal = ServidorFalso::Entrega::normal;
        QTest::newRow("409") << 409 << R"({"detail":"Ya se cobró este casco"})"_ba << normal
                             << u"Ya se cobró este casco"_s << kRojoBarra;
        // Applied by the server: an unreadable answer must not invite a second charge.
        QTest::newRow("201 ilegible") << 201 << "<html>ok</html>"_ba << normal
                                      << u"Casco de $150.00 cobrado sobre VTA-12"_s << kVerdeBarra;
        // Sent, then no answer: the search that follows still offers the charge, which proves
        // nothing; the warning stays in amber.
        QTest::newRow("sin respuesta")
            << 201 << "{}"_ba << ServidorFalso::Entrega::aplicarYCerrar
            << u"No sabemos si se guardó"_s << colorDeMensaje(TipoMensaje::aviso);
    }
    void cobroTerminaAsi()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(QString, barra);
        QFETCH(QColor, color);
        TabCascos t;
        t.e.servidor.responder("POST", "/cascos",
                               Respuesta::cruda(cuerpo, "application/json", estado));
        t.abrir();
        // Waits for the card because the button below is taken from it.
        QTRY_COMPARE(t.cobrar()->tarjetas().size(), 1);
        const int busquedas = t.e.servidor.cuenta("/ventas/E1");
        const int resumenes = t.e.servidor.cuenta("/cascos/resumen/E1");
        // A QPointer turns null if a new search destroys the button, so the check further down
        // does not touch a deleted widget.
        QPointer<QPushButton> boton = botones(t.cobrar()->tarjetas()[0], u"cobrar"_s).value(0);
        // Changed once the sales are on screen, so their load is not the one cut off.
        t.e.servidor.fijarEntrega(entrega);
        // click() works although the card is still folded, because it needs an enabled button and
        // not a visible one.
        boton->click();
        // Compares the beginning because the doubtful message has more text after it, and that
        // text changes once the follow-up search ends. The actual text is printed on failure.
        QTRY_VERIFY2(t.textoBarra().startsWith(barra), qPrintable(t.textoBarra()));
        QCOMPARE(t.colorBarra(), color);
        // One request in all three cases: a lost answer must not make the view send the charge
        // again by itself.
        QCOMPARE(t.e.servidor.cuenta("/cascos", "POST"), 1);
        if (entrega != ServidorFalso::Entrega::normal) {
            // The ending arrives later than the beginning: it is added when the search made to
            // find out what happened still offers the charge.
            QTRY_VERIFY2(t.textoBarra().endsWith(GuardiaReenvio::textoTodaviaNo()),
                         qPrintable(t.textoBarra()));
            QCOMPARE(t.colorBarra(), color);
            // The doubtful case reloads like a finished one, since the charge may have been
            // applied.
            QTRY_COMPARE(t.e.servidor.cuenta("/ventas/E1"), busquedas + 1);
            QTRY_COMPARE(t.e.servidor.cuenta("/cascos/resumen/E1"), resumenes + 1);
        } else if (color == kRojoBarra) {
            // After a refusal the same button is still there and can be pressed again.
            QVERIFY(boton && boton->isEnabled());
            QVERIFY(esperarCalma()); // a refused write reloads nothing
            QCOMPARE(t.e.servidor.cuenta("/ventas/E1"), busquedas);
        }
    }

    void dobleClicCobraUnaVez()
    {
        TabCascos t;
        // Half a second without an answer leaves room for the second click to land while the first
        // charge is still in flight.
        t.e.servidor.responder("POST", "/cascos",
                               Respuesta::json(cascoJson(1), 201).conDemora(500ms));
        t.abrir();
        QTRY_COMPARE(t.cobrar()->tarjetas().size(), 1);
        QPushButton *boton = botones(t.cobrar()->tarjetas()[0], u"cobrar"_s).value(0);
        // mouseClick() sends mouse events to a position on the button, so the card is unfolded
        // first to have it on screen.
        t.cobrar()->tarjetas()[0]->establecerExpandida(true);
        QTest::mouseClick(boton, Qt::LeftButton);
        QTest::mouseClick(boton, Qt::LeftButton);
        // The button is switched off as soon as the charge starts, and that is what makes the
        // second click do nothing.
        QVERIFY(!boton->isEnabled());
        // Waits for the end of the charge before counting, so a second request would have had time
        // to show up.
        QTRY_COMPARE(t.colorBarra(), kVerdeBarra);
        QCOMPARE(t.e.servidor.cuenta("/cascos", "POST"), 1);
    }

    // A charge with no answer whose sale is gone from a full "solo con casco pendiente" list:
    // a newer sale may have pushed it out, so nothing tells whether it was charged, and the
    // line's next "Cobrar" asks first.
    void cobroFueraDeUnaListaLlenaPregunta()
    {
        // Sale number n has id "Vn" and one chargeable line, always "L1", so sale and line
        // together identify a charge.
        const auto venta = [](int n) {
            const std::string id = "V" + std::to_string(n);
            return ventaJson(id.c_str(), ("VTA-" + std::to_string(n)).c_str(),
                             Json::array({lineaJson("L1", 1, true, false)}));
        };
        Json antes = Json::array();
        // `antes` ends up with V0 to V39 and `despues` with V40 followed by V1 to V39. Both have
        // 40 sales, the search limit, and V0 is the one pushed out.
        Json despues = Json::array({venta(40)});
        for (int i = 0; i < 40; ++i) {
            antes.push_back(venta(i));
            if (i > 0)
                despues.push_back(venta(i));
        }
        TabCascos t(antes);
        // Shared by both handlers: the charge sets it and the search reads it. Each lambda holds
        // its own copy of the pointer to the same flag.
        auto cobrado = std::make_shared<bool>(false);
        t.e.servidor.responderCon("POST", "/cascos", [cobrado](const Solicitud &) {
            *cobrado = true;
            return Respuesta::json(cascoJson(1), 201);
        });
        t.e.servidor.responderCon("GET", "/ventas/E1",
                                  [cobrado, antes, despues, venta](const Solicitud &s) {
                                      // Until the charge arrives, both kinds of search get the
                                      // first list.
                                      if (!*cobrado)
                                          return Respuesta::json(antes);
                                      // The ticked search no longer has V0, while the search for
                                      // every sale below still returns it with its line uncharged.
                                      if (s.consultaCruda.contains("pendiente=true"))
                                          return Respuesta::json(despues);
                                      return Respuesta::json(Json::array({venta(0)}));
                                  });
        t.abrir();
        QTRY_COMPARE(t.cobrar()->ventas().size(), 40);
        // The guard is asked for by sale and line, not by button. It is used again after V0 has
        // left the list, so it has to outlive the row.
        GuardiaReenvio *guardia = t.cobrar()->guardiaCobro(u"V0"_s, u"L1"_s);
        QVERIFY(guardia);
        // Connected before the click so that the signal cannot be missed.
        QSignalSpy revisada(guardia, &GuardiaReenvio::revisada);
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        t.cobrar()->botonCobro(u"V0"_s, u"L1"_s)->click();
        // Marks the end of the search that follows the lost answer; before it, the doubt would not
        // have been put to the test.
        QTRY_COMPARE(revisada.count(), 1);
        // Delivery goes back to normal before the next search is started.
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // V0's absence from a full list settles nothing, so the doubt stays. A list that was not
        // full would leave no room for a sale pushed out.
        QVERIFY(guardia->dudosa());
        QVERIFY(t.textoBarra().startsWith(u"No sabemos si se guardó"_s));
        // V0 is not among the sales shown, so there is no button for it.
        QVERIFY(!t.cobrar()->botonCobro(u"V0"_s, u"L1"_s));

        // Every sale listed: the line still offers its charge, and a click asks before it.
        t.cobrar()->soloPendientes()->setChecked(false);
        // The button is looked up on every try because the search replaces the rows; the first
        // half keeps the second from using a null pointer.
        QTRY_VERIFY(t.cobrar()->botonCobro(u"V0"_s, u"L1"_s) &&
                    t.cobrar()->botonCobro(u"V0"_s, u"L1"_s)->isEnabled());
        // An enabled button is not taken as proof that the guard accepts clicks, so both are
        // waited for.
        QTRY_VERIFY(guardia->admiteClic());
        t.cobrar()->botonCobro(u"V0"_s, u"L1"_s)->click();
        QDialog *pregunta = nullptr;
        // The assignment inside the condition repeats the lookup on each try, and `pregunta` keeps
        // the dialog for the lines below.
        QTRY_VERIFY((pregunta = t.cobrar()->findChild<QDialog *>(u"tvxConfirmarAccion"_s)) &&
                    pregunta->isVisible());
        QCOMPARE(pregunta->findChild<QLabel *>(u"mensaje"_s)->text(),
                 GuardiaReenvio::textoPregunta());
        pregunta->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        // Cancelling gives the button back and leaves the count at the single charge sent at the
        // start.
        QTRY_VERIFY(t.cobrar()->botonCobro(u"V0"_s, u"L1"_s)->isEnabled());
        QCOMPARE(t.e.servidor.cuenta("/cascos", "POST"), 1);
    }

    // A failed search keeps the sales shown and says why under the header.
    void busquedaFallidaConservaLista()
    {
        TabCascos t;
        t.abrir();
        QTRY_COMPARE(t.cobrar()->tarjetas().size(), 1);
        QVERIFY(t.cobrar()->textoError()->isHidden());
        // Scripted after the first search has filled the list, so there is something to keep when
        // the next one fails.
        t.e.servidor.responder("GET", "/ventas/E1", Respuesta::error(500, u"Servidor caído"_s));
        t.cobrar()->soloPendientes()->setChecked(false);
        QTRY_VERIFY(!t.cobrar()->textoError()->isHidden());
        QVERIFY(!t.cobrar()->textoError()->text().isEmpty());
        QCOMPARE(t.cobrar()->tarjetas().size(), 1);
        QCOMPARE(t.cobrar()->ventas().size(), 1);
        // The error goes in the view's own text and not in the message bar.
        QVERIFY(!barraActual(t.tab.get()));
    }

    void textoSinVentas()
    {
        TabCascos t(Json::array());
        // Same empty list as in the constructor, repeated to add a delay; without it the
        // "Buscando..." text could be gone before it is checked.
        t.e.servidor.responder("GET", "/ventas/E1",
                               Respuesta::json(Json::array()).conDemora(300ms));
        t.abrir();
        QCOMPARE(t.cobrar()->textoVacio()->text(), u"Buscando..."_s);
        QVERIFY(t.cobrar()->textoVacio()->isVisible());
        QTRY_COMPARE(t.cobrar()->textoVacio()->text(), u"No hay ventas que coincidan"_s);
    }

    // Cleared then ticked, the first (cleared) answer arriving last must not be shown.
    void gananLasVentasMasNuevas()
    {
        TabCascos t;
        t.abrir();
        QTRY_VERIFY(!t.cobrar()->cargando());
        // The answer depends on the box: ticked gives V1 at once, cleared gives V2 half a second
        // later. A request without the parameter would count as cleared.
        t.e.servidor.responderCon("GET", "/ventas/E1", [](const Solicitud &s) {
            const bool solo = s.valorConsulta(u"solo_con_casco_pendiente"_s) == u"true"_s;
            Json lista = Json::array({ventaJson(solo ? "V1" : "V2", solo ? "VTA-1" : "VTA-2",
                                                Json::array())});
            Respuesta r = Respuesta::json(lista);
            if (!solo)
                r.conDemora(500ms);
            return r;
        });
        // Two searches leave back to back, the cleared one first, and its slow answer arrives
        // after that of the second.
        t.cobrar()->soloPendientes()->setChecked(false);
        t.cobrar()->soloPendientes()->setChecked(true);
        // The view stops loading with the newest answer, while the older one is still on its way.
        QTRY_VERIFY(!t.cobrar()->cargando());
        // Without this wait the checks would run before the late answer came in and would pass
        // even if it replaced the list.
        QVERIFY(esperarQueLleguenTodas(t.e.servidor, "/ventas/E1")); // the cleared one, dropped
        QCOMPARE(t.cobrar()->ventas().size(), 1);
        QCOMPARE(t.cobrar()->ventas()[0].folioDisplay, u"VTA-1"_s);
    }

    void pendientesYPaginas()
    {
        // One more than a page of 20, so the second page holds a single core, K21.
        TabCascos t(ventasJson(), cascosJson(21));
        // The same list again with a delay, to leave time to look at the view during its first
        // load.
        t.e.servidor.responder("GET", "/cascos/E1",
                               Respuesta::json(cascosJson(21)).conDemora(300ms));
        t.e.servidor.responder("PUT", "/cascos/K21/devolver", Respuesta::json(cascoJson(21)));
        t.abrir();
        CascosPendientesView *v = t.pendientes();
        // The very first load: "Sin registros" with the header's progress circle.
        QVERIFY(v->textoVacio()->isVisible());
        QCOMPARE(v->textoVacio()->text(), u"Sin registros"_s);
        QVERIFY(v->indicador()->isVisible());
        QTRY_VERIFY(!v->cargando());
        QCOMPARE(t.e.servidor.solicitudesA("/cascos/E1").constLast().consultaCruda,
                 "estado=pendiente"_ba);
        QCOMPARE(v->tarjetas().size(), 20);
        QVERIFY(v->paginacion()->isVisible());
        QCOMPARE(v->paginacion()->textoRango(), u"1–20 de 21"_s);
        QCOMPARE(texto(v->tarjetas()[0], u"detalle"_s), u"Taller Ruiz · 01/05/24 10:30"_s);

        v->paginacion()->botonSiguiente()->click();
        // Compared without waiting: changing page uses the cores already loaded.
        QCOMPARE(v->tarjetas().size(), 1);
        const int resumenes = t.e.servidor.cuenta("/cascos/resumen/E1");
        botones(v->tarjetas()[0], u"devolver"_s).value(0)->click();
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/K21/devolver", "PUT"), 1);
        // The return carries an empty object as its body; the core goes in the path.
        QCOMPARE(t.e.servidor.solicitudesA("/cascos/K21/devolver").constFirst().cuerpo, "{}"_ba);
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/resumen/E1"), resumenes + 1);
        // The three conditions are checked together because the view passes through mixed states
        // during the reload. The list goes back to the first page, and since the server still
        // sends 21 cores, that page is full again.
        QTRY_VERIFY(!v->cargando() && v->pagina() == 0 && v->tarjetas().size() == 20);
        // A successful return leaves no message; the reload is the only sign.
        QVERIFY(!barraActual(t.tab.get()));
    }

    void perdidosSinAcciones()
    {
        TabCascos t;
        t.e.servidor.responderCon("GET", "/cascos/E1", [](const Solicitud &s) {
            // Each core comes back with the state that was asked for, so the cards change with the
            // selector. A request without a state would give an empty one.
            const QString estado = s.valorConsulta(u"estado"_s).value_or(QString());
            return Respuesta::json(cascosJson(2, aStd(estado).c_str()));
        });
        t.abrir();
        CascosPendientesView *v = t.pendientes();
        QTRY_COMPARE(v->tarjetas().size(), 2);
        QCOMPARE(botones(v->tarjetas()[0], u"devolver"_s).size(), 1);
        QCOMPARE(botones(v->tarjetas()[0], u"perdido"_s).size(), 1);
        // Position 2 is "perdido", as the query below confirms.
        v->selectorEstado()->setCurrentIndex(2);
        QTRY_COMPARE(t.e.servidor.solicitudesA("/cascos/E1").constLast().consultaCruda,
                     "estado=perdido"_ba);
        // There were already two cards before the change, so the count alone could be read from
        // the old list; the end of the load is what makes the checks valid.
        QTRY_VERIFY(!v->cargando());
        QCOMPARE(v->tarjetas().size(), 2);
        QVERIFY(botones(v->tarjetas()[0], u"devolver"_s).isEmpty());
        QVERIFY(botones(v->tarjetas()[0], u"perdido"_s).isEmpty());
    }

    void cobroSinFechaMuestraGuion()
    {
        Json casco = cascoJson(1);
        // The key is removed, not set to null, so this covers a field that is absent from the
        // answer.
        casco.erase("fecha_cobro");
        TabCascos t(ventasJson(), Json::array({casco}));
        t.abrir();
        CascosPendientesView *v = t.pendientes();
        QTRY_COMPARE(v->tarjetas().size(), 1);
        // The dash takes the place of the date and the customer stays as usual.
        QCOMPARE(texto(v->tarjetas()[0], u"detalle"_s), u"Taller Ruiz · —"_s);
    }

    // Each showing starts afresh: ticked, "pendiente", counters reloaded.
    void volverEmpiezaDeNuevo()
    {
        TabCascos t;
        // The whole page is used here, and `t` only lends its environment and scripted answers:
        // t.abrir() is never called. Being declared later, the page is destroyed before the
        // server.
        GarantiasPage pagina(u"E1"_s, u"Refacciones Centro"_s);
        pagina.resize(1000, 900);
        pagina.show();
        QTRY_VERIFY(pagina.cascos() && pagina.cascos()->cobrar());
        CobrarCascoView *cobrar = pagina.cascos()->cobrar();
        // Moves the box away from its default so that the return to this sub-tab has something to
        // reset.
        cobrar->soloPendientes()->setChecked(false);
        pagina.cascos()->subPestanas()->mostrarPestana(CascosTab::indicePendientes);
        // Picks another state for the same reason; the view has to come back with "pendiente".
        pagina.cascos()->pendientes()->selectorEstado()->setCurrentIndex(1);
        pagina.cascos()->subPestanas()->mostrarPestana(CascosTab::indiceCobrar);
        QVERIFY(pagina.cascos()->cobrar()->soloPendientes()->isChecked());
        pagina.cascos()->subPestanas()->mostrarPestana(CascosTab::indicePendientes);
        QCOMPARE(pagina.cascos()->pendientes()->estado(), u"pendiente"_s);

        // Still one request: moving between sub-tabs resets the views but does not reload the
        // counters.
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/resumen/E1"), 1);
        // Leaving for the other main tab and coming back counts as a new showing, hence the second
        // request for the counters.
        pagina.pestanas()->mostrarPestana(GarantiasPage::indiceRma);
        pagina.pestanas()->mostrarPestana(GarantiasPage::indiceCascos);
        QTRY_COMPARE(t.e.servidor.cuenta("/cascos/resumen/E1"), 2);
        QTRY_COMPARE(pagina.cascos()->kpis().size(), 4);
    }
};

// As with any Q_OBJECT class declared in a .cpp file, the moc output is included at the end.
TOVARAL_PRUEBA(TstCascosPage)
#include "tst_cascos_page.moc"
