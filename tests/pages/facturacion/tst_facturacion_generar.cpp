// The invoicing page's generate tab against the fake server: the query for each filter, the
// paged list, cancelled sales, and "Facturar" with its outcomes, including an answer the client
// cannot read after the server took the request.
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "esperas.h"
#include "facturacion_prueba.h"
#include "registro_pruebas.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Anchored at both ends, so it matches the sales list of company 12 and no longer path. The same
// route scripts the answers and counts the requests.
const Ruta kVentas = Ruta::regex("^/ventas/12$");

// True once the tab exists and no search is running, false after 20 seconds. With no search under
// way it returns at once, so the action before it must have started one by the time it returns.
bool generarListo(const PaginaFacturacion &p)
{
    return QTest::qWaitFor([&p] { return p.generar() && !p.generar()->buscando(); }, 20000);
}

// The query as raw text, so the comparisons also pin the order of the parameters. Empty when no
// sale request has arrived.
QByteArray ultimaConsulta(const PaginaFacturacion &p)
{
    const QList<Solicitud> pedidos = p.e.servidor.solicitudesA(kVentas, "GET");
    return pedidos.isEmpty() ? QByteArray() : pedidos.constLast().consultaCruda;
}

void guion(ServidorFalso &s, const Json &lista)
{
    s.responder("GET", kVentas, Respuesta::json(lista));
}

} // namespace

class TstFacturacionGenerar : public QObject
{
    Q_OBJECT
private slots:
    // Set once for the class, since no test here changes the zone. The expected days and times
    // depend on it.
    void initTestCase() { establecerZonaHorariaActiva(kZonaPorDefecto); }
    // Runs after each test, even a failed one. Without it a clock pinned to 2 May 2024 would stay
    // in force for the tests that follow.
    void cleanup() { establecerRelojParaPruebas({}); }

    // A folio or a range reaches past the recent window, so an old sale can be invoiced.
    void filtros()
    {
        // 03:00 UTC on 2 May is still 1 May in Mexico City: 1 April is 30 days back.
        establecerRelojParaPruebas(
            [] { return QDateTime(QDate(2024, 5, 2), QTime(3, 0), Qt::UTC); });
        // The clock is pinned before the page is built, because opening the tab already runs the
        // first search.
        PaginaFacturacion p([](ServidorFalso &s) { guion(s, ventas(3)); }, 1);
        QVERIFY(generarListo(p));
        GenerarFacturaTab *tab = p.generar();
        QCOMPARE(ultimaConsulta(p), "dias=30&limit=50&solo_con_casco_pendiente=false"_ba);
        QVERIFY(!tab->botonQuitarFiltros()->isVisible());
        QCOMPARE(tab->botonRango()->text(), u"Buscar por fecha"_s);

        tab->establecerRango(RangoFechas{QDate(2024, 4, 1), QDate(2024, 4, 15)});
        QVERIFY(generarListo(p));
        // dias must reach back to the start of the range: 1 April is 30 days before 1 May, plus
        // one gives 31. Taking today from UTC would give 32.
        QCOMPARE(ultimaConsulta(p), "dias=31&limit=50&solo_con_casco_pendiente=false"
                                    "&fecha_desde=2024-04-01&fecha_hasta=2024-04-15"_ba);
        QCOMPARE(tab->botonRango()->text(), u"01/04/24 - 15/04/24"_s);
        // 1 March 2021 to 1 March 2024 is 1096 days, then 31 for March and 30 for April make 1157,
        // plus one is 1158.
        tab->establecerRango(RangoFechas{QDate(2021, 3, 1), QDate(2021, 3, 31)});
        QVERIFY(generarListo(p));
        QCOMPARE(ultimaConsulta(p), "dias=1158&limit=50&solo_con_casco_pendiente=false"
                                    "&fecha_desde=2021-03-01&fecha_hasta=2021-03-31"_ba);
        // 20 April is 11 days back, plus one 12, but dias does not drop below the usual 30.
        tab->establecerRango(RangoFechas{QDate(2024, 4, 20), QDate(2024, 4, 25)});
        QVERIFY(generarListo(p));
        QCOMPARE(ultimaConsulta(p), "dias=30&limit=50&solo_con_casco_pendiente=false"
                                    "&fecha_desde=2024-04-20&fecha_hasta=2024-04-25"_ba);
        QVERIFY(tab->botonQuitarFiltros()->isVisible());

        // A folio wins over the range, which the button still shows. Typing alone fetches nothing.
        const int antes = p.e.servidor.cuenta(kVentas);
        QTest::keyClicks(tab->campoFolio()->lineEdit(), u"289"_s);
        QVERIFY(esperarCalma()); // typing alone sends nothing
        QCOMPARE(p.e.servidor.cuenta(kVentas), antes);
        QTest::keyClick(tab->campoFolio()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(p.e.servidor.cuenta(kVentas), antes + 1);
        QVERIFY(generarListo(p));
        // With a folio the window grows to 3650 days and the dates are left out, although the
        // range is still held and shown.
        QCOMPARE(ultimaConsulta(p),
                 "dias=3650&limit=50&solo_con_casco_pendiente=false&folio=289"_ba);
        QCOMPARE(tab->botonRango()->text(), u"20/04/24 - 25/04/24"_s);

        // Not a whole number: no folio, yet a filter.
        tab->botonQuitarFiltros()->click();
        QVERIFY(generarListo(p));
        QCOMPARE(ultimaConsulta(p), "dias=30&limit=50&solo_con_casco_pendiente=false"_ba);
        QVERIFY(tab->campoFolio()->texto().isEmpty());
        QVERIFY(!tab->rango());
        guion(p.e.servidor, Json::array());
        QTest::keyClicks(tab->campoFolio()->lineEdit(), u"28a"_s);
        QTest::keyClick(tab->campoFolio()->lineEdit(), Qt::Key_Return);
        // Three searches since antes was taken: the folio 289, the cleared filters and this one.
        QTRY_COMPARE(p.e.servidor.cuenta(kVentas), antes + 3);
        QVERIFY(generarListo(p));
        // 28a is not sent as a folio, so the query equals the unfiltered one. The text in the
        // field still counts as a filter, which keeps the clear button and picks the message about
        // that filter.
        QCOMPARE(ultimaConsulta(p), "dias=30&limit=50&solo_con_casco_pendiente=false"_ba);
        QVERIFY(tab->botonQuitarFiltros()->isVisible());
        QCOMPARE(tab->textoVacio()->text(), u"No se encontró ninguna venta con ese filtro"_s);
        tab->botonQuitarFiltros()->click();
        QVERIFY(generarListo(p));
        QCOMPARE(tab->textoVacio()->text(), u"No hay ventas recientes"_s);
    }

    // A server that refuses the search leaves no list standing under its error: what was shown
    // before answered another question.
    void busquedaRechazadaVaciaLaLista()
    {
        PaginaFacturacion p([](ServidorFalso &s) { guion(s, ventas(3)); }, 1);
        QVERIFY(generarListo(p));
        GenerarFacturaTab *tab = p.generar();
        QCOMPARE(tab->ventas().size(), 3);
        // A 422 carries its reason in detail, and that text is what the empty list shows below.
        p.e.servidor.responder("GET", kVentas,
                               Respuesta::json(Json{{"detail", "Valor inválido para dias"}}, 422));
        const int antes = p.e.servidor.cuenta(kVentas);
        QTest::keyClicks(tab->campoFolio()->lineEdit(), u"289"_s);
        QTest::keyClick(tab->campoFolio()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(p.e.servidor.cuenta(kVentas), antes + 1);
        QVERIFY(generarListo(p));
        QVERIFY(tab->ventas().isEmpty());
        QVERIFY(tab->tarjetas().isEmpty());
        // isVisibleTo() asks whether the label would show if the tab did, leaving aside whether
        // the window itself is on screen.
        QVERIFY(tab->textoVacio()->isVisibleTo(tab));
        QCOMPARE(tab->textoVacio()->text(), u"Valor inválido para dias"_s);

        guion(p.e.servidor, ventas(2));
        tab->botonQuitarFiltros()->click();
        QVERIFY(generarListo(p));
        QCOMPARE(tab->ventas().size(), 2);
    }

    void elSelectorDeFechas()
    {
        // 03:00 UTC on 2 May is still 1 May in Mexico City: the last selectable day.
        establecerRelojParaPruebas([] { return QDateTime(QDate(2024, 5, 2), QTime(3, 0), Qt::UTC); });
        PaginaFacturacion p([](ServidorFalso &s) { guion(s, ventas(1)); }, 1);
        QVERIFY(generarListo(p));
        GenerarFacturaTab *tab = p.generar();
        tab->botonRango()->click();
        DialogoRangoFechas *dialogo = nullptr;
        // The assignment sits inside the polled condition, so each try looks the dialog up again
        // until it exists and is shown.
        QTRY_VERIFY((dialogo = tab->findChild<DialogoRangoFechas *>()) && dialogo->isVisible());
        QCOMPARE(dialogo->windowTitle(), u"Buscar ventas entre estas fechas"_s);
        QCOMPARE(dialogo->calendario()->minimumDate(), QDate(2019, 1, 1));
        QCOMPARE(dialogo->calendario()->maximumDate(), QDate(2024, 5, 1));
        const int antes = p.e.servidor.cuenta(kVentas);
        QTest::keyClick(dialogo, Qt::Key_Escape); // dismissed: nothing changes
        // Waits until the old dialog is gone from the tab's children; otherwise the next
        // findChild() could return it instead of the new one.
        QTRY_VERIFY(!tab->findChild<DialogoRangoFechas *>());
        QVERIFY(esperarCalma()); // a dismissed dialog sends nothing
        QCOMPARE(p.e.servidor.cuenta(kVentas), antes);
        QVERIFY(!tab->rango());

        tab->botonRango()->click();
        QTRY_VERIFY((dialogo = tab->findChild<DialogoRangoFechas *>()) && dialogo->isVisible());
        dialogo->elegirDia(QDate(2024, 4, 1));
        dialogo->elegirDia(QDate(2024, 4, 15));
        dialogo->findChild<QPushButton *>(u"botonGuardar"_s)->click();
        QTRY_COMPARE(p.e.servidor.cuenta(kVentas), antes + 1);
        QVERIFY(ultimaConsulta(p).endsWith("&fecha_desde=2024-04-01&fecha_hasta=2024-04-15"));
    }

    void listaPaginadaYVentas()
    {
        // 50 sales match the limit the query asks for, and fill pages of 20, 20 and 10.
        Json lista = ventas(50);
        // Three sales are altered by position: the second is cancelled, the third has no client
        // name and the fourth no date. The cards must cope with the missing keys.
        lista[1]["estado"] = "cancelada";
        lista[2].erase("nombre_cliente");
        lista[3].erase("fecha_venta");
        PaginaFacturacion p([&lista](ServidorFalso &s) { guion(s, lista); }, 1);
        QVERIFY(generarListo(p));
        GenerarFacturaTab *tab = p.generar();
        QCOMPARE(tab->tarjetas().size(), 20);
        const auto &t = tab->tarjetas();
        QCOMPARE(t[0].titulo->text(), u"V-101 · Taller Ruiz"_s);
        QCOMPARE(t[0].fecha->text(), u"02/04/24 10:30"_s);
        QCOMPARE(t[0].total->text(), u"$116.00"_s);
        QVERIFY(t[0].facturar);
        // A cancelled sale shows the reason in place of its date and has a null facturar, so code
        // that walks the cards must check the pointer before using it.
        QCOMPARE(t[1].fecha->text(), u"Venta cancelada — no se puede facturar"_s);
        QVERIFY(!t[1].facturar);
        QCOMPARE(t[2].titulo->text(), u"V-103 · Mostrador"_s);
        QCOMPARE(t[3].fecha->text(), u"—"_s);
        // Paging works on the list already held, so the new cards are checked right after the
        // click, with no wait.
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->tarjetas().size(), 20);
        QCOMPARE(tab->tarjetas()[0].idVenta, u"V21"_s);
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->tarjetas().size(), 10);
        QCOMPARE(tab->paginacion()->textoRango(), u"41–50 de 50"_s);
    }

    void facturar_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("respuesta");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QColor>("color");
        // recarga tells whether the sales are fetched again: after a 200, even an unreadable one,
        // but not after a refusal.
        QTest::addColumn<bool>("recarga");
        Json timbrada = factura(42);
        Json pendiente = factura(43, "pendiente");
        Json conError = factura(44, "error");
        conError["mensaje_error"] = "RFC inválido";
        QTest::newRow("timbrada") << 200 << QByteArray::fromStdString(timbrada.dump())
                                  << u"Factura A-42 timbrada correctamente"_s
                                  << QColor(colores::exito) << true;
        QTest::newRow("pendiente sin mensaje")
            << 200 << QByteArray::fromStdString(pendiente.dump())
            << u"La factura se guardó pero no se pudo timbrar: "_s << QColor(colores::error) << true;
        QTest::newRow("error con mensaje")
            << 200 << QByteArray::fromStdString(conError.dump())
            << u"La factura se guardó pero no se pudo timbrar: RFC inválido"_s
            << QColor(colores::error) << true;
        QTest::newRow("422") << 422 << QByteArray(R"({"detail":"La venta ya tiene factura"})")
                             << u"La venta ya tiene factura"_s << QColor(colores::error) << false;
        // Taken by the server, unreadable here: sent, never a failure inviting a second stamp.
        QTest::newRow("2xx ilegible")
            << 200 << QByteArray(R"({"estado":)")
            << u"La solicitud se envió al PAC; su resultado aparecerá en el Historial."_s
            << QColor(colores::aviso) << true;
    }
    void facturar()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, respuesta);
        QFETCH(QString, mensaje);
        QFETCH(QColor, color);
        QFETCH(bool, recarga);
        PaginaFacturacion p([](ServidorFalso &s) { guion(s, ventas(7)); }, 1);
        QVERIFY(generarListo(p));
        GenerarFacturaTab *tab = p.generar();
        p.e.servidor.responder("POST", "/facturacion/generar",
                               Respuesta::cruda(respuesta, "application/json", estado));
        // The refetch is slow, so the buttons can be seen off through it.
        p.e.servidor.responder("GET", kVentas, Respuesta::json(ventas(7)).conDemora(300ms));
        // Number of requests so far, which is also the index of the next one to arrive.
        const qsizetype previas = p.e.servidor.solicitudes().size();
        tab->tarjetas()[6].facturar->click();
        // The flag must be up before click() returns, or a second click could send the sale again.
        QVERIFY(tab->facturando());
        QTRY_COMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        // The invoice request is the first to leave: nothing is read first to prove it later.
        const Solicitud primera = p.e.servidor.solicitudes().at(previas);
        QCOMPARE(primera.metodo + ' ' + primera.ruta.toUtf8(), "POST /facturacion/generar"_ba);
        QCOMPARE(p.e.servidor.solicitudesA("/facturacion/generar").constFirst().cuerpo,
                 R"({"id_empresa":"12","id_venta":"V7"})"_ba);
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab), mensaje);
        QCOMPARE(PaginaFacturacion::colorBarra(tab), color);
        if (recarga) {
            // The message is already showing while the slow refetch runs, and the buttons stay off
            // until it ends, so a sale cannot be invoiced from the stale list.
            QVERIFY(tab->facturando());
            for (const auto &t : tab->tarjetas())
                QVERIFY(!t.facturar->isEnabled());
            tab->tarjetas()[0].facturar->click(); // disabled: nothing is sent
        }
        QTRY_VERIFY(!tab->facturando());
        // The outcome is not checked against the history: no invoice list is read, not even after
        // the unreadable answer.
        QCOMPARE(p.e.servidor.cuenta(kRutaFacturas, "GET"), 0);
        // 2 is the opening load plus the refetch; after the 422 the opening load stands alone.
        QCOMPARE(p.e.servidor.cuenta(kVentas), recarga ? 2 : 1);
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        for (const auto &t : tab->tarjetas())
            QVERIFY(t.facturar->isEnabled());
    }
};

TOVARAL_PRUEBA(TstFacturacionGenerar)
#include "tst_facturacion_generar.moc"
