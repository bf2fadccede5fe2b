/*
 * Checks the first-steps card at three levels: reading its state from JSON, the card alone with
 * its rows and clicks, and the card on a dashboard page fed by the fake server. In the page tests
 * the answer for the onboarding state is scripted before the page is shown, since the load asks
 * for it. Hiding the card is stored in the preferences and not in the page, so the longest test
 * follows that choice through a reload and into a second page.
 */
#include "core/services/onboarding_dismiss.h"
#include "dashboard_prueba.h"
#include "entorno_pruebas.h"
#include "esperas.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/dashboard/tarjeta_onboarding.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;

namespace {

// Five plain booleans, so the order at the call matters: products, customers, sales, team, tax
// data. For example, (true, false, true, false, false) is a company with products and sales.
Json estadoJson(bool productos, bool clientes, bool ventas, bool equipo, bool fiscales)
{
    return Json{{"tiene_productos", productos},
                {"tiene_clientes", clientes},
                {"tiene_ventas", ventas},
                {"tiene_equipo", equipo},
                {"tiene_datos_fiscales", fiscales}};
}

// Callers index the result, so the order of the rows is part of what is tested: products is row 0
// and customers row 1.
QList<QFrame *> filasOnboarding(QWidget *tarjeta)
{
    return tarjeta->findChildren<QFrame *>(QStringLiteral("filaPaso"));
}

} // namespace

class TstTarjetaOnboarding : public QObject
{
    Q_OBJECT

private slots:
    // Only the JSON true counts as done.
    void estadoDesdeJson()
    {
        Json json = estadoJson(true, false, false, false, true);
        // A string "true" and a number 1 replace two of the flags. Both have to read as not done,
        // without failing the rest of the state.
        json["tiene_clientes"] = "true";
        json["tiene_ventas"] = 1;
        const EstadoOnboarding estado = EstadoOnboarding::fromJson(json);
        QVERIFY(estado.tieneProductos);
        QVERIFY(!estado.tieneClientes);
        QVERIFY(!estado.tieneVentas);
        QVERIFY(!estado.tieneEquipo);
        QVERIFY(estado.tieneDatosFiscales);
        // A root that is not an object is an error, not a state with nothing done.
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, EstadoOnboarding::fromJson(Json::array()));
    }

    void nadaHecho()
    {
        // Both callbacks are left empty; this test only reads the card and presses nothing.
        TarjetaOnboarding tarjeta(EstadoOnboarding{}, {}, {});
        QCOMPARE(tarjeta.textoProgreso(), QStringLiteral("0/5"));
        QCOMPARE(filasOnboarding(&tarjeta).size(), 5);
        for (QFrame *fila : filasOnboarding(&tarjeta))
            QVERIFY(!fila->property("completado").toBool());
        // Three of the five steps are marked optional, yet they all count in the "0/5" above.
        QCOMPARE(tarjeta.findChildren<QLabel *>(QStringLiteral("chipOpcional")).size(), 3);
        QCOMPARE(tarjeta.findChildren<QLabel *>(QStringLiteral("descripcionPaso")).size(), 5);
    }

    // Done rows are struck through and do nothing; an open row opens its section.
    void filasHechasYAbiertas()
    {
        EstadoOnboarding estado;
        estado.tieneProductos = true;
        estado.tieneClientes = true;
        QList<int> abiertas;
        // Sections are kept as plain numbers so that the list can be compared in one step.
        TarjetaOnboarding tarjeta(estado, [&](Seccion seccion) { abiertas << int(seccion); }, {});
        tarjeta.resize(600, 500);
        tarjeta.show();
        QCOMPARE(tarjeta.textoProgreso(), QStringLiteral("2/5"));
        const auto lista = filasOnboarding(&tarjeta);
        QVERIFY(lista[0]->property("completado").toBool());
        QVERIFY(lista[1]->property("completado").toBool());
        QVERIFY(lista[0]->findChild<QLabel *>(QStringLiteral("tituloPaso"))->font().strikeOut());

        // Row 0 is done and must add nothing; rows 2 and 4 are open and add 1 and 16, in the order
        // of the clicks.
        QTest::mouseClick(lista[0], Qt::LeftButton);
        QTest::mouseClick(lista[2], Qt::LeftButton);
        QTest::mouseClick(lista[4], Qt::LeftButton);
        QCOMPARE(abiertas, (QList<int>{1, 16}));
    }

    // Asked at the end of every load; once hidden on this PC it stays hidden, even for another
    // company, though the state is still asked.
    void dashboardMuestraYOcultaLaTarjeta()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", "/onboarding/estado",
                               Respuesta::json(estadoJson(false, false, false, false, false)));
        QVERIFY(p.abrir(QSize(900, 700)));
        QVERIFY(p.pagina->tarjetaOnboarding());
        QCOMPARE(p.pagina->tarjetaOnboarding()->textoProgreso(), QStringLiteral("0/5"));
        // Above the header card.
        QVERIFY(p.pagina->tarjetaOnboarding()->mapTo(p.pagina.get(), QPoint()).y() <
                p.pieza(QStringLiteral("encabezadoDashboard"))->mapTo(p.pagina.get(), QPoint()).y());

        auto *ocultar = p.pagina->tarjetaOnboarding()->findChild<QToolButton *>(
            QStringLiteral("ocultarOnboarding"));
        QCOMPARE(ocultar->toolTip(), QStringLiteral("Ocultar"));
        // The card is gone right after the click, with no wait and no request to the server.
        ocultar->click();
        QVERIFY(!p.pagina->tarjetaOnboarding());
        QVERIFY(OnboardingDismiss::estaOculto());
        // Kept on disk for the next start of the app, whoever signs in.
        QSettings guardadas(p.e.entorno().rutaPreferencias(), QSettings::IniFormat);
        // Read through a QSettings opened on the file's path, so the file and the key name are
        // checked too, not only what OnboardingDismiss answers.
        QCOMPARE(guardadas.value(QStringLiteral("onboarding_oculto")).toBool(), true);

        QVERIFY(p.recargar());
        QVERIFY(!p.pagina->tarjetaOnboarding());
        // One request for the first load and one for the reload: the hidden card does not save the
        // call.
        QCOMPARE(p.e.servidor.cuenta("/onboarding/estado"), 2);

        // A second page built apart from the first. It has no memory of the click, so only the
        // stored choice can keep its card away.
        DashboardPage otra(QStringLiteral("E1"), QString(), {}, {}, false);
        otra.show();
        QVERIFY(EntornoPagina::esperarCarga(otra));
        QVERIFY(!otra.tarjetaOnboarding());
        QCOMPARE(p.e.servidor.cuenta("/onboarding/estado"), 3);
    }

    void dashboardSinTarjeta_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QByteArray>("cuerpo");
        // Products and sales are enough for the card to stay away, although three steps are still
        // open.
        QTest::newRow("productos y ventas hechos")
            << 200 << serializarJson(estadoJson(true, false, true, false, false));
        // This row and the next are a failed request and a valid JSON of the wrong shape. Neither
        // may bring up the card.
        QTest::newRow("falla del servidor") << 500 << QByteArray("{\"detail\":\"x\"}");
        QTest::newRow("respuesta que no es objeto") << 200 << QByteArray("[]");
    }

    void dashboardSinTarjeta()
    {
        QFETCH(int, estado);
        QFETCH(QByteArray, cuerpo);
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        // A raw answer lets each row choose both the status and the exact body.
        p.e.servidor.responder("GET", "/onboarding/estado",
                               Respuesta::cruda(cuerpo, "application/json", estado));
        QVERIFY(p.abrir());
        QVERIFY(!p.pagina->tarjetaOnboarding());
        // A failure in this last question does not turn the loaded dashboard into an error page.
        QVERIFY(!p.pagina->error());
    }

    // A page closed while the state is loading is left alone.
    void cerradaDuranteLaCarga()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        // The delay leaves 300 ms in which the page can be destroyed with the request still
        // unanswered.
        p.e.servidor.responder("GET", "/onboarding/estado",
                               Respuesta::json(estadoJson(false, false, false, false, false))
                                   .conDemora(std::chrono::milliseconds(300)));
        // Shown directly instead of through abrir(), because the test has to step in before the
        // load ends.
        p.pagina->show();
        // Waits until the server has the request; destroying the page earlier would not test an
        // answer on its way.
        QTRY_COMPARE(p.e.servidor.cuenta("/onboarding/estado"), 1);
        p.pagina.reset();
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, "/onboarding/estado")); // to the gone page
    }
};

TOVARAL_PRUEBA(TstTarjetaOnboarding)
#include "tst_tarjeta_onboarding.moc"
