/*
 * Checks the dashboard cards in two ways. Some tests feed JSON or plain counts straight to a card
 * and read its labels, and the others open a whole page through PaginaDashboard against its fake
 * server. In the page tests the server's answers are scripted first, the page is opened and its
 * load checked, and only then are widgets looked up by object name. Clicks are not followed to
 * another screen: the page reports them and the tests compare what piled up in `secciones` and
 * `salidas`.
 */
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/tema.h"
#include "dashboard_prueba.h"
#include "registro_pruebas.h"

#include <QPushButton>
#include <QToolButton>

using namespace tvx;
using namespace Qt::StringLiterals;
using namespace tvx::test;

namespace {

// Collects the texts in the order findChildren gives them, so comparing with a full list checks
// the number of labels as well as their words. No label of that name gives an empty list.
QStringList textosEtiquetas(const QWidget *raiz, const QString &nombre)
{
    QStringList lista;
    for (QLabel *l : raiz->findChildren<QLabel *>(nombre))
        lista << l->text();
    return lista;
}

} // namespace

// Qt Test runs each slot by itself and pairs `x_data` with `x`, once per row. Every slot builds
// its own page or card, so no widget state passes from one test to the next.
class TstDashboardTarjetas : public QObject
{
    Q_OBJECT

private slots:
    void banner_data()
    {
        // The position matters: banner() copies indexes 0 to 3 into the summary by hand, so a new
        // count goes at the end or both places change.
        QTest::addColumn<QList<qint64>>("conteos"); // total, sin stock, crítico, bajo
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("contadores");
        // A count of zero is left out of the second text: 0 without stock, 1 critical and 3 low
        // gives two parts joined by a dot, not three.
        QTest::newRow("crítico y bajos") << QList<qint64>{4, 0, 1, 3}
                                         << u"4 producto(s) con stock bajo"_s
                                         << u"1 en nivel crítico · 3 bajo"_s;
        // All three parts appear in this order, and each number takes a thousands comma. The parts
        // add up to the total: 1,200 + 300 + 1,000 = 2,500.
        QTest::newRow("los tres, agrupados")
            << QList<qint64>{2500, 1200, 300, 1000} << u"2,500 producto(s) con stock bajo"_s
            << u"1,200 sin stock · 300 en nivel crítico · 1,000 bajo"_s;
        // With a total of 1 and no breakdown the title still reads normally, and the second text
        // is empty instead of listing zeros.
        QTest::newRow("sin contadores") << QList<qint64>{1, 0, 0, 0}
                                        << u"1 producto(s) con stock bajo"_s << u""_s;
    }

    void banner()
    {
        QFETCH(QList<qint64>, conteos);
        ResumenAlertas r;
        r.totalAlertas = conteos[0];
        r.sinStock = conteos[1];
        r.critico = conteos[2];
        r.bajo = conteos[3];
        QTEST(BannerAlertasStock::titulo(r), "titulo");
        QTEST(BannerAlertasStock::contadores(r), "contadores");
    }

    // "Ver detalle" opens the inventory; closed, it stays away until the next load brings the
    // counters again. None when the server counts no alert.
    void bannerEnLaPagina()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        // These texts come from the counts that responderEmpresa scripts: 4 alerts, of which 1 is
        // critical and 3 are low.
        QCOMPARE(p.textos(QStringLiteral("tituloBanner")),
                 QStringList{QStringLiteral("4 producto(s) con stock bajo")});
        QCOMPARE(p.textos(QStringLiteral("contadoresBanner")),
                 QStringList{QStringLiteral("1 en nivel crítico · 3 bajo")});
        p.pieza<QPushButton>(QStringLiteral("verDetalle"))->click();
        // 6 is the same section number that the "Inventario" quick action reports in navegacion().
        QCOMPARE(p.secciones, QList<int>{6});

        p.pieza<QToolButton>(QStringLiteral("cerrarBanner"))->click();
        // Checked right after the click with no wait, so closing has to take the banner out of the
        // page at once.
        QVERIFY(!p.pieza(QStringLiteral("bannerAlertas")));
        // F5 goes to the page itself and starts a load. The wait has to come before the check,
        // because only the finished load builds the banner again.
        QTest::keyClick(p.pagina.get(), Qt::Key_F5);
        QVERIFY(p.esperar());
        QVERIFY(p.pieza(QStringLiteral("bannerAlertas")));

        // The new answer replaces the earlier one for this path and has to be in place before the
        // reload asks for it.
        p.e.servidor.responder("GET", "/inventario/E1/alertas-stock",
                               Respuesta::json(resumenAlertasJson(0, 0, 0, 0)));
        QVERIFY(p.recargar());
        QVERIFY(!p.pieza(QStringLiteral("bannerAlertas")));
    }

    void tendencia_data()
    {
        QTest::addColumn<QByteArray>("variacion"); // JSON; empty: the key is absent
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("alza");
        // Zero counts as a rise: it gets the plus sign and `alza` is true.
        QTest::newRow("cero") << QByteArray("0") << u"+0.0% vs. ayer"_s << true;
        // One decimal is kept, rounded: -12.34 becomes -12.3, and 8.46 in the next row becomes
        // +8.5.
        QTest::newRow("baja") << QByteArray("-12.34") << u"-12.3% vs. ayer"_s << false;
        QTest::newRow("alza") << QByteArray("8.46") << u"+8.5% vs. ayer"_s << true;
        // An absent key and a JSON null both mean there is nothing to compare with, so no trend
        // line is built. `alza` is not read in these two rows.
        QTest::newRow("ausente") << QByteArray() << u""_s << false;
        QTest::newRow("nula") << QByteArray("null") << u""_s << false;
    }

    void tendencia()
    {
        QFETCH(QByteArray, variacion);
        QFETCH(QString, texto);
        Json json = resumenHoyJson();
        // The key is erased first so that the empty row really leaves it out. The other rows put
        // it back, the "nula" one as an explicit null.
        json.erase("variacion_ingresos_pct");
        if (!variacion.isEmpty())
            json["variacion_ingresos_pct"] = parsearJson(variacion);
        ResumenVentasHoyCard tarjeta(DashboardResumen::fromJson(json), {});
        auto *linea = tarjeta.findChild<QWidget *>(QStringLiteral("tendencia"));
        // Compares presence with expectation in one step. The return after it is needed for the
        // rows without a line, where the pointer is null and the checks below would use it.
        QCOMPARE(linea != nullptr, !texto.isEmpty());
        if (!linea)
            return;
        QCOMPARE(linea->findChild<QLabel *>(QStringLiteral("textoTendencia"))->text(), texto);
        QTEST(linea->property("alAlza").toBool(), "alza");
    }

    // The figures, the uncosted lines, the payment methods as received when unknown, and only
    // three of the week's best sellers.
    void resumenDeHoy()
    {
        Json json = resumenHoyJson();
        json["lineas_sin_costo_hoy"] = 2;
        // One method the card has a label for and one it does not know: the first shows as
        // "Transferencia", the second keeps the raw key.
        json["desglose_metodo_pago_hoy"] = Json::array(
            {Json{{"metodo_pago", "transferencia"}, {"monto", 1500}, {"cantidad", 1}},
             Json{{"metodo_pago", "vales_despensa"}, {"monto", 250.5}, {"cantidad", 2}}});
        // Five products, two more than the card shows, with quantities 1000 to 5000 so that each
        // row can be told apart.
        Json top = Json::array();
        for (int i = 1; i <= 5; ++i)
            top.push_back(Json{{"nombre_producto", QStringLiteral("Filtro %1").arg(i).toStdString()},
                               {"cantidad_vendida", 1000 * i},
                               {"ingresos", 10}});
        json["top_productos_semana"] = top;
        int reportes = 0;
        // The callback counts by reference, so `reportes` is declared before the card and outlives
        // it.
        ResumenVentasHoyCard tarjeta(DashboardResumen::fromJson(json), [&] { ++reportes; });

        QStringList cifras;
        // Each figure is a named container whose number sits in an inner "valorCifra" label, so
        // the container has to be found first.
        for (const char *nombre : {"cifraVentas", "cifraIngresos", "cifraUtilidad"})
            cifras << tarjeta.findChild<QWidget *>(QString::fromLatin1(nombre))
                          ->findChild<QLabel *>(QStringLiteral("valorCifra"))
                          ->text();
        QCOMPARE(cifras, (QStringList{u"1,234"_s, u"$15,230.50"_s, u"$4,210.25"_s}));
        QCOMPARE(
            textosEtiquetas(&tarjeta, QStringLiteral("notaSinCosto")),
            QStringList{QStringLiteral("Utilidad calculada sin 2 línea(s) sin costo registrado.")});
        QStringList chips;
        // The label may be showing a shortened text, so the full one is read through
        // EtiquetaRecortada. The cast relies on every "textoMetodoPago" label being of that type.
        for (QLabel *l : tarjeta.findChildren<QLabel *>(QStringLiteral("textoMetodoPago")))
            chips << static_cast<EtiquetaRecortada *>(l)->textoCompleto();
        QCOMPARE(chips, (QStringList{u"Transferencia: $1,500.00"_s, u"vales_despensa: $250.50"_s}));
        // Each chip shows its whole text when it fits in 220, and never grows past it.
        tarjeta.resize(900, 700);
        tarjeta.show();
        for (QWidget *chip : tarjeta.findChildren<QWidget *>(QStringLiteral("chipMetodoPago"))) {
            auto *texto = chip->findChild<EtiquetaRecortada *>();
            // Retried because the chips get their final width only once the shown card has been
            // laid out by the event loop.
            QTRY_COMPARE(texto->text(), texto->textoCompleto());
            QVERIFY(chip->width() <= 220);
        }
        // The quantities grow down the list, so getting 1,000 to 3,000 shows that the card takes
        // the first three as received and does not sort for the largest.
        QCOMPARE(textosEtiquetas(&tarjeta, QStringLiteral("unidadesTop")),
                 (QStringList{u"1,000 uds."_s, u"2,000 uds."_s, u"3,000 uds."_s}));
        tarjeta.findChild<QPushButton *>(QStringLiteral("verReportes"))->click();
        QCOMPARE(reportes, 1);

        // With zero or empty lists the note, the chips and the rows are not created at all, which
        // is why the checks look for missing widgets and not for hidden ones.
        json["lineas_sin_costo_hoy"] = 0;
        json["desglose_metodo_pago_hoy"] = Json::array();
        json["top_productos_semana"] = Json::array();
        ResumenVentasHoyCard vacia(DashboardResumen::fromJson(json), {});
        QVERIFY(!vacia.findChild<QLabel *>(QStringLiteral("notaSinCosto")));
        QVERIFY(!vacia.findChild<QWidget *>(QStringLiteral("chipMetodoPago")));
        QVERIFY(!vacia.findChild<QWidget *>(QStringLiteral("filaTopProducto")));
    }

    void primerosPasos_data()
    {
        QTest::addColumn<bool>("productos");
        QTest::addColumn<bool>("ventas");
        QTest::addColumn<bool>("visible");
        // Either half alone keeps the card on the page; only products and sales together make it
        // go away.
        QTest::newRow("productos sin ventas") << true << false << true;
        QTest::newRow("ventas sin productos") << false << true << true;
        QTest::newRow("productos y ventas") << true << true << false;
    }

    void primerosPasos()
    {
        QFETCH(bool, productos);
        QFETCH(bool, ventas);
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        p.e.servidor.responder("GET", "/onboarding/estado",
                               Respuesta::json(onboardingJson(productos, ventas)));
        QVERIFY(p.abrir());
        QTEST(p.pagina->tarjetaOnboarding() != nullptr, "visible");
    }

    void navegacion()
    {
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        QStringList etiquetas;
        // Each button is clicked as its label is read, so the labels and `secciones` line up by
        // index: "Inventario" is fifth in one and 6 is fifth in the other.
        for (QPushButton *b : p.pagina->accionesRapidas()->botonesSeccion()) {
            etiquetas << b->text();
            b->click();
        }
        QCOMPARE(etiquetas, (QStringList{u"Nueva venta"_s, u"Compras"_s, u"Cuentas por cobrar"_s,
                                         u"Cuentas por pagar"_s, u"Inventario"_s, u"Clientes"_s}));
        QCOMPARE(p.secciones, (QList<int>{1, 3, 4, 5, 6, 7}));
        // Cleared so that the next comparison holds only the two clicks below.
        p.secciones.clear();
        p.pieza<QPushButton>(QStringLiteral("nuevaVenta"))->click();
        p.pieza<QPushButton>(QStringLiteral("verReportes"))->click();
        QCOMPARE(p.secciones, (QList<int>{1, 14}));
        // None of the clicks so far may count as leaving the session.
        QCOMPARE(p.salidas, 0);
    }

    // The last button follows the pairing, also when the shell learns it after the page is up.
    void botonDeSalida()
    {
        PaginaDashboard emparejada(true);
        responderEmpresa(emparejada.e.servidor);
        QVERIFY(emparejada.abrir());
        QCOMPARE(emparejada.pagina->accionesRapidas()->botonSalida()->text(),
                 QStringLiteral("Cambiar de usuario"));
        emparejada.pagina->accionesRapidas()->botonSalida()->click();
        QCOMPARE(emparejada.salidas, 1);

        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir());
        QCOMPARE(p.pagina->accionesRapidas()->botonSalida()->text(),
                 QStringLiteral("Cerrar sesión"));
        // The text is compared straight after setting the property, so the button has to follow
        // the change without a reload.
        p.pagina->setProperty("esDispositivoPin", true);
        QCOMPARE(p.pagina->accionesRapidas()->botonSalida()->text(),
                 QStringLiteral("Cambiar de usuario"));
        p.pagina->accionesRapidas()->botonSalida()->click();
        QCOMPARE(p.salidas, 1);
        // Leaving is reported apart from the sections: the click raised `salidas` and added
        // nothing here.
        QVERIFY(p.secciones.isEmpty());
    }

    void panelesLadoALado_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("lado");
        // The two rows sit on either side of the limit: at 1099 the panels are stacked, at 1100
        // they stand side by side.
        QTest::newRow("1099") << 1099 << false;
        QTest::newRow("1100") << 1100 << true;
    }

    void panelesLadoALado()
    {
        QFETCH(int, ancho);
        QFETCH(bool, lado);
        PaginaDashboard p;
        responderEmpresa(p.e.servidor);
        QVERIFY(p.abrir(QSize(ancho, 900)));
        // The window may take its size some time after being shown, and the layout depends on the
        // width, so nothing is measured before this holds.
        QTRY_COMPARE(p.pagina->width(), ancho);
        PanelCard *estado = p.pagina->panelEstado();
        PanelCard *alertas = p.pagina->panelAlertas();
        QCOMPARE(estado->titulo(), QStringLiteral("Estado operativo"));
        // Laid out: the second panel has moved off the first one's corner.
        QTRY_VERIFY(alertas->mapTo(p.pagina.get(), QPoint()) !=
                    estado->mapTo(p.pagina.get(), QPoint()));
        // Both corners are mapped to the page, because positions relative to different parents
        // could not be compared.
        const QPoint e = estado->mapTo(p.pagina.get(), QPoint(0, 0));
        const QPoint a = alertas->mapTo(p.pagina.get(), QPoint(0, 0));
        if (lado) {
            QCOMPARE(e.y(), a.y());
            QVERIFY(a.x() > e.x());
            // One pixel of difference is allowed, since an odd width cannot be split into two
            // equal halves.
            QVERIFY(qAbs(estado->width() - alertas->width()) <= 1);
        } else {
            QCOMPARE(e.x(), a.x());
            // Stacked, the second panel starts at or below the bottom edge of the first, so they
            // never overlap.
            QVERIFY(a.y() >= e.y() + estado->height());
        }
    }

    // Metric values shrink to fit instead of wrapping or being cut.
    void valorSeAjusta()
    {
        ValorAjustado valor(QStringLiteral("$123,456,789.00"), 26);
        valor.resize(valor.sizeHint());
        // At its preferred size the value is drawn at the full 26 it was given.
        QCOMPARE(valor.tamanoDibujado(), 26);
        // Half the preferred width cannot hold the text at 26, which forces the smaller size
        // checked next.
        valor.resize(valor.sizeHint().width() / 2, valor.height());
        QVERIFY(valor.tamanoDibujado() < 26);
        // Measures the text again in bold at the size the widget says it draws, so the fit is
        // checked independently of the widget's own sums.
        QFont f = fuente(valor.tamanoDibujado(), QFont::Bold);
        QVERIFY(QFontMetrics(f).horizontalAdvance(valor.texto()) <= valor.width());
    }
};

TOVARAL_PRUEBA(TstDashboardTarjetas)
#include "tst_dashboard_tarjetas.moc"
