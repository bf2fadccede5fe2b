/*
 * Runs the dashboard page against a fake server and checks which requests a load makes, in what
 * order, and what the page shows afterwards. A load has two stages: four lists asked together,
 * then three extras one by one, and the second stage starts only if the first went through. Each
 * test owns its page and server through PaginaDashboard, sets the answers, then shows the page,
 * which starts the first load. Answers given with responder stay in place, while those given with
 * encolar are used up first, one per request, which is how a test makes a single load slow or
 * different.
 */
#include "core/offline/carga_catalogo.h"
#include "dashboard_prueba.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QPushButton>
#include <QToolButton>

using namespace tvx;
using namespace Qt::StringLiterals;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

const QStringList kListas{QStringLiteral("/productos/E1"), QStringLiteral("/clientes/E1"),
                          QStringLiteral("/proveedores/E1"), QStringLiteral("/usuarios/E1")};
// Kept in the order the page asks for them, since ordenDeLasSolicitudes compares it exactly. Other
// tests pick entries by index: 0 is today's summary, 1 the stock alerts, 2 the first steps.
const QStringList kExtras{QStringLiteral("/reportes/dashboard/E1"),
                          QStringLiteral("/inventario/E1/alertas-stock"),
                          QStringLiteral("/onboarding/estado")};

// Arrivals and answers on the server, in the order they happened: "> /path" and "< /path".
class Bitacora : public QObject
{
public:
    // Has to exist before the page is shown, because requests that arrived earlier are not
    // recorded.
    explicit Bitacora(ServidorFalso &servidor)
    {
        // Passing this as the context ends the connection together with the object, so a late
        // signal cannot write into a list that is gone.
        connect(&servidor, &ServidorFalso::solicitudRecibida, this,
                [this](const QByteArray &, const QString &ruta) {
                    eventos << QStringLiteral("> ") + ruta;
                });
        connect(&servidor, &ServidorFalso::respuestaEnviada, this,
                [this](const QByteArray &, const QString &ruta, int, qint64) {
                    eventos << QStringLiteral("< ") + ruta;
                });
    }
    QStringList eventos;
};

// Height of a card measured from the top of the page, so cards with different parents can be
// compared; a smaller value is higher up. The page must be an ancestor of the card, as mapTo
// requires.
int posicion(const QWidget *pieza, const QWidget *pagina)
{
    return pieza->mapTo(pagina, QPoint(0, 0)).y();
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot whose name ends in _data only
// supplies rows, and the slot without that ending runs once per row.
class TstDashboardCarga : public QObject
{
    Q_OBJECT

private slots:
    // The four lists are all in flight before the first answer; then the three extras go one at
    // a time, each after the answer to the one before.
    void ordenDeLasSolicitudes()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        // The delay holds back every list answer for 300 ms, long enough for the four requests to
        // arrive first if they are sent together. Lists asked one after another would mix answers
        // into the first four events.
        for (const QString &ruta : kListas)
            p.e.servidor.encolar("GET", ruta,
                                 Respuesta::json(Json::array()).conDemora(300ms));
        Bitacora bitacora(p.e.servidor);
        QVERIFY(p.abrir());

        QStringList esperados;
        for (const QString &ruta : kExtras)
            esperados << QStringLiteral("> ") + ruta << QStringLiteral("< ") + ruta;
        // The four lists give eight events, an arrival and an answer each, so the extras start at
        // index 8. Comparing the whole remainder also proves that nothing else is asked after
        // them.
        QCOMPARE(bitacora.eventos.mid(8), esperados);
        // The order among the four lists is left open; only their being the first four events
        // counts.
        const QStringList primeros = bitacora.eventos.first(4);
        for (const QString &ruta : kListas)
            QVERIFY2(primeros.contains(QStringLiteral("> ") + ruta), qPrintable(ruta));
        const Solicitud alertas = p.e.servidor.solicitudesA(kExtras[1]).constFirst();
        QVERIFY(alertas.consultaCruda.isEmpty());
    }

    // The expected figures follow from the stocks 10, 6, 5, 0 and -3 at $10: they add up to 18,
    // worth $180.00; three of them are 5 or less and so low; the other two out of five make a
    // health of 40%.
    void cargaCompleta()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        QVERIFY(!p.pagina->error());
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("5"));
        QCOMPARE(p.metrica(QStringLiteral("Clientes")), QStringLiteral("2"));
        QCOMPARE(p.metrica(QStringLiteral("Proveedores")), QStringLiteral("3"));
        QCOMPARE(p.metrica(QStringLiteral("Usuarios")), QStringLiteral("2"));
        QCOMPARE(p.metrica(QStringLiteral("Stock total")), QStringLiteral("18"));
        QCOMPARE(p.metrica(QStringLiteral("Stock bajo")), QStringLiteral("3"));
        QCOMPARE(p.metrica(QStringLiteral("Inventario")), QStringLiteral("$180.00"));
        QCOMPARE(p.metrica(QStringLiteral("Salud catálogo")), QStringLiteral("40%"));
        QCOMPARE(p.textos(QStringLiteral("actualizado")),
                 QStringList{QStringLiteral("Actualizado hace unos momentos")});
        QVERIFY(p.pieza(QStringLiteral("resumenVentasHoy")));
        QVERIFY(p.pieza(QStringLiteral("bannerAlertas")));
        QVERIFY(!p.pieza(QStringLiteral("cargando")));
        QVERIFY(!p.pieza(QStringLiteral("avisoError")));
        QVERIFY(p.pagina->botonActualizar()->isEnabled());
        // Lowest stock first: -3 is P5, 0 is P4 and 5 is P3. P1 and P2 are above the limit and do
        // not appear.
        QCOMPARE(p.textos(QStringLiteral("nombreCritico")),
                 (QStringList{QStringLiteral("P5"), QStringLiteral("P4"), QStringLiteral("P3")}));
        QCOMPARE(p.textos(QStringLiteral("detalleCritico")).first(),
                 QStringLiteral("Stock: -3 · Venta: $10.00"));
        QCOMPARE(p.textos(QStringLiteral("textoAlerta")),
                 QStringList{QStringLiteral("3 productos con stock bajo.")});
    }

    // A failed list fails the load: its message with "Reintentar", none of the extras asked,
    // and the figures of the load before stay.
    void fallaDeUnaLista()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        // Forgets the requests of the first load, so the counts of the extras below cover the
        // reload alone.
        p.e.servidor.limpiarRegistro();
        p.e.servidor.responder("GET", "/clientes/E1",
                               Respuesta::error(500, QStringLiteral("caído")));
        // Makes a partial update visible: if the page applied the lists that did arrive, Productos
        // would drop from 5 to 1 even though the customers failed.
        p.e.servidor.responder("GET", "/productos/E1",
                               Respuesta::json(productosConStock({1})));
        QVERIFY(p.recargar());

        // For a 500 the page shows a general sentence and not the server's own "caído"; the 422 in
        // fallaEnLaPrimeraCarga does show the server's text.
        QCOMPARE(p.pagina->error().value_or(QString()),
                 QStringLiteral("El servidor no está disponible en este momento. Intenta más tarde."));
        QCOMPARE(p.textos(QStringLiteral("textoError")), QStringList{*p.pagina->error()});
        for (const QString &ruta : kExtras)
            QCOMPARE(p.e.servidor.cuenta(ruta), 0);
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("5"));
        QCOMPARE(p.metrica(QStringLiteral("Clientes")), QStringLiteral("2"));
        QVERIFY(p.pieza(QStringLiteral("resumenVentasHoy")));

        // "Reintentar" starts a new load, which clears the error once the lists come.
        p.e.servidor.responder("GET", "/clientes/E1", Respuesta::json(Json::array()));
        auto *reintentar = p.pieza<QPushButton>(QStringLiteral("reintentar"));
        QVERIFY(reintentar);
        reintentar->click();
        QVERIFY(p.esperar());
        QVERIFY(!p.pagina->error());
        QVERIFY(!p.pieza(QStringLiteral("avisoError")));
        // The single product comes from the answer set before the failure, which still stands, and
        // the 0 from the empty customer list just set.
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("1"));
        QCOMPARE(p.metrica(QStringLiteral("Clientes")), QStringLiteral("0"));
    }

    // On a first load: every count 0 and the alerts name the empty lists.
    void fallaEnLaPrimeraCarga()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", "/productos/E1",
                               Respuesta::error(422, QStringLiteral("Empresa inválida")));
        QVERIFY(p.abrir());
        QCOMPARE(p.textos(QStringLiteral("textoError")),
                 QStringList{QStringLiteral("Empresa inválida")});
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("0"));
        QVERIFY(p.textos(QStringLiteral("textoAlerta"))
                    .contains(QStringLiteral("El inventario aún está vacío.")));
        QVERIFY(p.pieza(QStringLiteral("sinCriticos")));
        // No load has succeeded yet, so there is no update time to show and, with the extras not
        // asked, no summary of the day.
        QVERIFY(!p.pieza(QStringLiteral("actualizado")));
        QVERIFY(!p.pieza(QStringLiteral("resumenVentasHoy")));
    }

    // The extras fail quietly: no card that needs them, no message, the rest complete.
    void extrasQueFallan_data()
    {
        // Each row breaks one extra and names the card that depends on it.
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QString>("pieza");
        QTest::newRow("resumen") << kExtras[0] << u"resumenVentasHoy"_s;
        QTest::newRow("alertas de stock") << kExtras[1] << u"bannerAlertas"_s;
        QTest::newRow("primeros pasos") << kExtras[2] << u"tarjetaOnboarding"_s;
    }

    void extrasQueFallan()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, pieza);
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", ruta, Respuesta::error(500, QStringLiteral("x")));
        QVERIFY(p.abrir());
        QVERIFY(!p.pagina->error());
        QVERIFY(!p.pieza(QStringLiteral("avisoError")));
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("5"));
        // One request each, also for those after the broken one: a failure neither stops the
        // sequence nor causes a second try.
        for (const QString &extra : kExtras)
            QCOMPARE(p.e.servidor.cuenta(extra), 1);
        // The first steps card is reached through the page's accessor, so its row value serves as
        // a marker here and is not looked up as an object name.
        const bool tarjeta = pieza == QLatin1String("tarjetaOnboarding")
                                 ? p.pagina->tarjetaOnboarding() != nullptr
                                 : p.pieza(pieza) != nullptr;
        QVERIFY(!tarjeta);
    }

    // During a reload the spinner card stands above the figures of the load before.
    void recargaConCifrasPrevias()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        // The 300 ms leave a span in which the reload is still running and the spinner can be seen
        // beside the old figures.
        p.e.servidor.encolar("GET", "/productos/E1",
                             Respuesta::json(productosConStock({1})).conDemora(300ms));
        p.pagina->recargar();
        QTRY_VERIFY(p.pieza(QStringLiteral("cargando")));
        QVERIFY(!p.pagina->botonActualizar()->isEnabled());
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("5"));
        // Retried because the new card may exist before the layout has given it its final place.
        QTRY_VERIFY(posicion(p.pieza(QStringLiteral("cargando")), p.pagina.get()) <
                    posicion(p.pieza(QStringLiteral("rejillaConteos")), p.pagina.get()));
        QVERIFY(p.esperar());
        QVERIFY(!p.pieza(QStringLiteral("cargando")));
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("1"));
    }

    // F5 during a slow load: the newer answer stays, the late older one is dropped.
    void laCargaMasNuevaGana()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        // The first load takes the slow answer with seven products and the F5 load the quick one
        // with two, so the number on the card tells which load was applied.
        p.e.servidor.encolar("GET", "/productos/E1",
                             Respuesta::json(productosConStock({1, 2, 3, 4, 5, 6, 7}))
                                 .conDemora(600ms));
        p.e.servidor.encolar("GET", "/productos/E1", Respuesta::json(productosConStock({9, 9})));
        p.pagina->resize(1280, 900);
        p.pagina->show();
        // F5 must come while the first load is under way; pressed earlier, there would be no older
        // load to overtake.
        QVERIFY(p.e.servidor.esperarSolicitudes(1));
        QTest::keyClick(p.pagina.get(), Qt::Key_F5);
        QVERIFY(p.esperar());
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("2"));
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, "/productos/E1")); // the slow one, dropped
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("2"));
        // Asked by the newer load alone: the overtaken one stops without going on to its extras.
        QCOMPARE(p.e.servidor.cuenta(kExtras[0]), 1);
    }

    // The users list is an administrator's: a 403 leaves its figures unknown and the page
    // whole; any other failure still fails the load.
    void usuariosSinAcceso_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<bool>("completa");
        QTest::newRow("403") << 403 << true;
        QTest::newRow("500") << 500 << false;
    }

    void usuariosSinAcceso()
    {
        QFETCH(int, estado);
        QFETCH(bool, completa);
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", "/usuarios/E1",
                               Respuesta::error(estado, QStringLiteral("No autorizado")));
        QVERIFY(p.abrir());
        // The page's error is an optional, so its negation is true when there is none, which is
        // what a complete load must give.
        QCOMPARE(!p.pagina->error(), completa);
        QCOMPARE(p.pieza(QStringLiteral("avisoError")) == nullptr, completa);
        for (const QString &extra : kExtras)
            QCOMPARE(p.e.servidor.cuenta(extra), completa ? 1 : 0);
        if (!completa)
            return;
        QCOMPARE(p.metrica(QStringLiteral("Usuarios")), QStringLiteral("—"));
        QCOMPARE(p.metrica(QStringLiteral("Productos")), QStringLiteral("5"));
        QVERIFY(!p.textos(QStringLiteral("textoAlerta"))
                     .contains(QStringLiteral("No hay usuarios disponibles para esta empresa.")));
        // The rows are read from the panel in order: with the users unknown, their row is left out
        // entirely and five remain.
        QStringList filas;
        QStringList valores;
        for (QWidget *fila : p.pagina->panelEstado()->findChildren<QWidget *>(
                 QStringLiteral("filaSnapshot"))) {
            filas << fila->property("etiqueta").toString();
            valores << fila->findChild<QLabel *>(QStringLiteral("valorSnapshot"))->text();
        }
        QCOMPARE(filas, (QStringList{u"Salud del stock"_s, u"Cobertura operativa"_s, u"Inventario cargado"_s,
                                     u"Clientes activos"_s, u"Proveedores activos"_s}));
        // Coverage is worked out over the lists that could be read: products, customers and
        // suppliers all have entries, three of three. Counting the unreadable users as empty would
        // give 75%.
        QCOMPARE(valores[1], QStringLiteral("100%"));
    }

    // Once a section has loaded the catalogue the app keeps it; the figures then come from the
    // shared load, which a section opened meanwhile takes too: one download, not the page's own
    // whole answer beside it.
    void conCatalogoGuardadoCompartelaCarga()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        // Loads the catalogue once so that the app has it stored, which is the precondition of
        // this test; the log is then cleared so that this download is not counted below.
        QCOMPARE(esperar(productosDelCatalogo(u"E1"_s, nullptr)).size(), 5);
        p.e.servidor.limpiarRegistro();
        // The last stock changes from -3 to 1, which moves the total from 18 to 22, so the final
        // check can tell fresh figures from the stored ones. The delay keeps the download open
        // while a second caller joins it.
        p.e.servidor.responder("GET", "/productos/E1",
                               Respuesta::json(productosConStock({10, 6, 5, 0, 1}))
                                   .conDemora(300ms));
        p.pagina->resize(1280, 900);
        p.pagina->show();
        QVERIFY(p.e.servidor.esperarSolicitudes(4));
        // Checked before joining: if the download had already ended, the next call would not show
        // that a load in progress is shared.
        QVERIFY(catalogoEnCurso(u"E1"_s));
        QCOMPARE(esperar(productosDelCatalogo(u"E1"_s, nullptr)).size(), 5);
        QVERIFY(p.esperar());
        QCOMPARE(p.e.servidor.cuenta("/productos/E1"), 1);
        QCOMPARE(p.metrica(u"Stock total"_s), u"22"_s);
    }

    // Closed while its lists are on the way: nothing is applied, nothing more is asked, and the
    // catalogue's download, which only the page wanted, is cancelled.
    void cerradaDuranteLaCarga()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", "/productos/E1",
                               Respuesta::json(Json::array()).conDemora(300ms));
        p.pagina->show();
        // All four lists have been asked but the products are still held back, so the page is
        // destroyed in the middle of its first stage.
        QVERIFY(p.e.servidor.esperarSolicitudes(4));
        p.pagina.reset();
        QVERIFY(esperarCalma());
        for (const QString &extra : kExtras)
            QCOMPARE(p.e.servidor.cuenta(extra), 0);
        // The request did arrive, yet no answer went out, which shows that the download was
        // cancelled and not merely ignored.
        QCOMPARE(p.e.servidor.respondidas("/productos/E1"), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
TOVARAL_PRUEBA(TstDashboardCarga)
#include "tst_dashboard_carga.moc"
