// The reports page against the fake server: the cash cut day by day and its export, the profit
// over presets and a custom range with its chart, the sales to review, and overlapping loads.
#include "core/exportacion/reporte_exportador.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogo_dia.h"
#include "core/widgets/dialogo_rango_fechas.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/pestanas_frescas.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "impresion_falsa.h"
#include "pages/reportes/boton_exportar.h"
#include "pages/reportes/corte_caja_tab.h"
#include "pages/reportes/grafica_barras.h"
#include "pages/reportes/reportes_page.h"
#include "pages/reportes/utilidad_tab.h"
#include "pages/reportes/ventas_por_revisar_tab.h"
#include "registro_pruebas.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The page is built with this zone, and the expected hours rest on its offset of UTC-6 in May
// 2024: the fixtures' 18:05Z must read 12:05 and 19:00Z must read 13:00. The clock set in init,
// 12:00 UTC, is 06:00 here, so both calendars agree on 31 May unless a test moves the clock.
const QString kZona = u"America/Mexico_City"_s;

// Customer, methods and products are passed as Json so that a caller can hand in null or an empty
// array. These are the cases in which the row has to fall back to another text.
Json ventaCorte(const char *folio, const char *hora, Json cliente, Json metodos, Json productos)
{
    return Json{{"folio_display", folio}, {"hora", hora},           {"nombre_cliente", cliente},
                {"nombre_usuario", "Ana"}, {"total", 950},           {"estado", "completada"},
                {"metodos_pago", metodos}, {"productos", productos}};
}

// Builds the answer for one day with zero, one or two sales. Only these counts keep ventas_count
// equal to the length of the list; a third sale would raise the number without adding a row. The
// money totals depend only on whether there are sales, so one sale still reports 1900.
Json corteJson(const char *fecha, int ventas = 2)
{
    Json lista = Json::array();
    if (ventas > 0)
        lista.push_back(ventaCorte(
            "A-0101", "2024-05-31T18:05:00Z", nullptr, Json::array({"efectivo", "tarjeta"}),
            Json::array({Json{{"nombre_producto", "Balata"}, {"cantidad", 2}},
                         Json{{"nombre_producto", "Aceite"}, {"cantidad", 1.5}}})));
    if (ventas > 1)
        lista.push_back(ventaCorte("A-0102", "2024-05-31T19:00:00Z", "Taller Ruiz",
                                   Json::array({"vales"}), Json::array()));
    // The date comes from the caller. Stubs that pass on the requested day let a test tell from
    // the loaded cut which request it came from.
    return Json{{"fecha", fecha},
                {"ventas_count", ventas},
                {"ingresos_total", ventas ? 1900 : 0},
                {"efectivo_esperado", ventas ? 950 : 0},
                {"desglose_metodo_pago",
                 ventas ? Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 950}, {"cantidad", 1}},
                                       Json{{"metodo_pago", "vales"}, {"monto", 950}, {"cantidad", 1}}})
                        : Json::array()},
                {"ventas", lista}};
}

// The daily rows end on 31 May 2024 and go back dias - 1 days: with 7 the first is 25 May. The
// last day gets ingresos and the earlier ones half of it. The range and the totals are constants
// that do not follow the arguments, so no test should expect them to match the rows.
Json utilidadJson(int dias, Json margen = 12.25, int sinCosto = 0, double ingresos = 1250)
{
    Json desglose = Json::array();
    QDate d(2024, 5, 31);
    d = d.addDays(-(dias - 1));
    for (int i = 0; i < dias; ++i, d = d.addDays(1))
        desglose.push_back(Json{{"fecha", d.toString(u"yyyy-MM-dd"_s).toStdString()},
                                {"ingresos", i == dias - 1 ? ingresos : ingresos / 2},
                                {"utilidad", 10},
                                {"ventas_count", 1}});
    Json r{{"fecha_inicio", "2024-05-25"}, {"fecha_fin", "2024-05-31"},
           {"ingresos_totales", 1250},     {"costo_total", 1000},
           {"utilidad_bruta", 250},        {"ventas_count", 5},
           {"lineas_sin_costo", sinCosto}, {"desglose_diario", desglose}};
    // A null margin leaves the key out altogether instead of sending null, which is the case the
    // missing margin card is tested with.
    if (!margen.is_null())
        r["margen_pct"] = margen;
    return r;
}

// The second product has no sku key, so the two rows cover the line with and without the SKU part.
Json productosJson()
{
    return Json::array(
        {Json{{"nombre_producto", "Balata"},
              {"sku", "BAL-01"},
              {"cantidad_vendida", 12},
              {"ingresos", 1800}},
         Json{{"nombre_producto", "Aceite"}, {"cantidad_vendida", 3}, {"ingresos", 450}}});
}

// Even numbers carry a customer and odd ones lack the key, so R-1 and R-2, the first two cards,
// cover both forms of the subtitle.
Json ventasPorRevisar(int n)
{
    Json lista = Json::array();
    for (int i = 1; i <= n; ++i) {
        Json v{{"folio_display", "R-" + std::to_string(i)},
               {"fecha_venta", "2024-05-31T18:05:00Z"},
               {"nombre_usuario", "Ana"},
               {"total", 100}};
        if (i % 2 == 0)
            v["nombre_cliente"] = "Taller Ruiz";
        lista.push_back(v);
    }
    return lista;
}

// Reads a label by object name whichever of the three label classes it is, taking a shortened
// label's complete text so that the width of the window does not affect a comparison. A name that
// is not found, or another kind of widget, gives an empty string; raiz itself must not be null.
QString texto(QWidget *raiz, const QString &nombre)
{
    QWidget *w = raiz->findChild<QWidget *>(nombre);
    if (auto *r = qobject_cast<EtiquetaRecortada *>(w))
        return r->textoCompleto();
    if (auto *l = qobject_cast<EtiquetaLineas *>(w))
        return l->texto();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return {};
}

// Gives one entry per container, in the order findChildren returns them. A container without the
// named label adds an empty string, so a missing label shows up as a difference instead of
// shifting the later entries.
QStringList textos(QWidget *raiz, const QString &contenedor, const QString &nombre)
{
    QStringList r;
    for (QWidget *c : raiz->findChildren<QWidget *>(contenedor))
        r.append(texto(c, nombre));
    return r;
}

QString textoBarraReportes(QWidget *w)
{
    BarraMensaje *barra = barraActual(w);
    return barra ? barra->texto() : QString();
}

// Runs the event loop until a visible top-level widget of type D exists, for up to 5 seconds, and
// returns null on timeout. The result of the wait is dropped because the pointer already tells it;
// callers must check the pointer before using it.
template <class D> D *dialogoReporteVisible()
{
    D *encontrado = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
                    encontrado = d;
            return encontrado != nullptr;
        },
        5000);
    return encontrado;
}

// Joins the path with the raw query, so comparisons are exact in parameter order and date format
// as well as in values.
QString consultaDe(const Solicitud &s)
{
    return s.ruta + u"?"_s + QString::fromUtf8(s.consultaCruda);
}

} // namespace

// Each test runs against a new fake server and a stopped clock set up by init. The usual path is
// to change the server's answers, open or reload the page, wait for the visible tab to stop
// loading and then read its widgets. Answers must be set before the action that triggers the
// request.
class TstReportesPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<EntornoPagina> _e;
    // Uses the server held by _e, so it has to go first; cleanup resets the two in that order.
    std::unique_ptr<ReportesPage> _pagina;
    // The clock function reads this at each call, so a test can move the time by assigning it,
    // even with the page already open.
    QDateTime _ahora;

    // Builds and shows the page, switches to the given tab and waits for its load. A failed
    // QVERIFY in here returns only from this helper, not from the test that called it, so the
    // test's next lines still run.
    void abrir(int pestana = 0)
    {
        _pagina = std::make_unique<ReportesPage>(u"12"_s, u"Refacciones Pérez"_s, kZona);
        _pagina->resize(1000, 900);
        _pagina->show();
        QVERIFY(QTest::qWaitForWindowExposed(_pagina.get()));
        if (pestana != 0)
            _pagina->pestanas()->mostrarPestana(pestana);
        esperar();
    }
    // Waits up to 20 seconds for the current tab. The first accessor that is not null decides,
    // which relies on corteCaja() and utilidad() returning null while another tab is shown;
    // otherwise the wait would look at the wrong tab. A load must already have begun, or this
    // returns at once.
    void esperar()
    {
        QVERIFY(QTest::qWaitFor(
            [this] {
                if (auto *t = _pagina->corteCaja())
                    return !t->cargando();
                if (auto *t = _pagina->utilidad())
                    return !t->cargando();
                return !_pagina->ventasPorRevisar()->cargando();
            },
            20000));
    }
    // The requests the server received for the cash cut, oldest first. Callers use constLast(),
    // which needs at least one, so the page must have been opened before.
    QList<Solicitud> pedidosCorte() const
    {
        return _e->servidor.solicitudesA(Ruta::regex("^/reportes/corte-caja/12$"));
    }

private slots:
    // Runs before each test and before each data row, so answers, recorded shares and the clock do
    // not carry over. The clock is set before any page exists because the first load already asks
    // for today.
    void init()
    {
        _ahora = QDateTime(QDate(2024, 5, 31), QTime(12, 0), Qt::UTC);
        establecerRelojParaPruebas([this] { return _ahora; });
        _e = std::make_unique<EntornoPagina>();
        // exportarCorte expects exactly one shared file in each of its rows, so the recorder has
        // to start empty every time.
        _compartir = CompartirGrabador::instalar();
        _e->servidor.responderCon("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                                  [](const Solicitud &s) {
                                      // Drops the six characters of "fecha=", leaving the date:
                                      // "fecha=2024-05-30" becomes "2024-05-30". This works only
                                      // while the date is the first and only parameter of the
                                      // query.
                                      const QByteArray f = s.consultaCruda.mid(6);
                                      return Respuesta::json(corteJson(f.constData()));
                                  });
        // The same report is returned for whatever range is asked, so the range tests check the
        // request and not the figures.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/utilidad/12$"),
                               Respuesta::json(utilidadJson(7)));
        _e->servidor.responder("GET", Ruta::regex("^/reportes/productos-top/12$"),
                               Respuesta::json(productosJson()));
        _e->servidor.responder("GET", Ruta::regex("^/reportes/ventas-por-revisar/12$"),
                               Respuesta::json(ventasPorRevisar(45)));
    }
    // The page goes before the server it talks to, and the clock function, which captures this
    // object, is removed. The active zone is put back because zonaFrescaAlCargar changes it for
    // the whole process.
    void cleanup()
    {
        _pagina.reset();
        _e.reset();
        establecerRelojParaPruebas({});
        establecerZonaHorariaActiva(kZona);
    }
    void cleanupTestCase() { CompartirArchivo::establecer({}); }

    void corteDiaPorDia()
    {
        abrir();
        QCOMPARE(_pagina->pestanas()->barra()->tabText(0), u"Corte de caja"_s);
        QCOMPARE(_pagina->pestanas()->barra()->tabText(2), u"Ventas por revisar"_s);
        CorteCajaTab *tab = _pagina->corteCaja();
        // The first load asks for today without any click, with the date in ISO form.
        QCOMPARE(consultaDe(pedidosCorte().constLast()), u"/reportes/corte-caja/12?fecha=2024-05-31"_s);
        QCOMPARE(tab->tituloDia()->text(), u"Hoy"_s);
        QCOMPARE(tab->subtituloDia()->text(), u"31/05/24"_s);
        // Today is the last day that can be shown, so the forward arrow is off here and comes on
        // one day back.
        QVERIFY(!tab->botonSiguiente()->isEnabled());

        tab->botonAnterior()->click();
        esperar();
        QCOMPARE(consultaDe(pedidosCorte().constLast()), u"/reportes/corte-caja/12?fecha=2024-05-30"_s);
        QCOMPARE(tab->tituloDia()->text(), u"jueves 30 de mayo"_s);
        QVERIFY(tab->botonSiguiente()->isEnabled());

        // No lower limit on the arrow, though the picker starts in 2020.
        tab->cambiarDia(int(QDate(2019, 12, 31).toJulianDay() - tab->fecha().toJulianDay()));
        esperar();
        // cambiarDia takes an offset in days, not a date. From 30 May 2024 to 31 December 2019 it
        // is -1612, worked out through Julian day numbers.
        QCOMPARE(tab->fecha(), QDate(2019, 12, 31));

        // Counted before the dialog opens. The dismissed dialog must leave it unchanged and the
        // accepted one must add exactly one request.
        const int antes = pedidosCorte().size();
        tab->botonDia()->click();
        auto *dialogo = dialogoReporteVisible<DialogoDia>();
        QVERIFY(dialogo);
        // The day on screen, 31 December 2019, lies just before this minimum, so the arrows reach
        // days the picker cannot offer.
        QCOMPARE(dialogo->calendario()->minimumDate(), QDate(2020, 1, 1));
        QCOMPARE(dialogo->calendario()->maximumDate(), QDate(2024, 5, 31));
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QVERIFY(esperarCalma()); // a dismissed dialog asks for nothing
        QCOMPARE(pedidosCorte().size(), antes);
        QCOMPARE(tab->fecha(), QDate(2019, 12, 31));

        tab->botonDia()->click();
        dialogo = dialogoReporteVisible<DialogoDia>();
        QVERIFY(dialogo);
        dialogo->calendario()->setSelectedDate(QDate(2024, 5, 2));
        dialogo->accept();
        // Waits for the request itself before calling esperar. If the load had not begun yet,
        // esperar would find the tab idle and the next comparison would read the older request.
        QVERIFY(QTest::qWaitFor([&] { return pedidosCorte().size() == antes + 1; }, 5000));
        esperar();
        QCOMPARE(consultaDe(pedidosCorte().constLast()), u"/reportes/corte-caja/12?fecha=2024-05-02"_s);

        // Leaving the tab on another day and coming back starts from today again.
        _pagina->pestanas()->mostrarPestana(1);
        esperar();
        _pagina->pestanas()->mostrarPestana(0);
        esperar();
        // The tab is asked for again from the page instead of using the pointer taken at the
        // start, since the page has been on another tab in between.
        QCOMPARE(_pagina->corteCaja()->fecha(), QDate(2024, 5, 31));
        QCOMPARE(consultaDe(pedidosCorte().constLast()), u"/reportes/corte-caja/12?fecha=2024-05-31"_s);
    }

    void hoySegunLaZona()
    {
        // 03:00 UTC on 1 June is still 31 May in Mexico City.
        _ahora = QDateTime(QDate(2024, 6, 1), QTime(3, 0), Qt::UTC);
        abrir();
        // Taking the day from the UTC clock would make 1 June today, and 31 May would then no
        // longer be titled "Hoy".
        QCOMPARE(_pagina->corteCaja()->tituloDia()->text(), u"Hoy"_s);
        QCOMPARE(_pagina->corteCaja()->fecha(), QDate(2024, 5, 31));
    }

    void filasDelCorte()
    {
        abrir();
        QWidget *contenido = _pagina->corteCaja()->contenido();
        // The figure cards each have a child called "valor", so the card is found first and the
        // label is searched for inside it.
        QCOMPARE(texto(contenido->findChild<QWidget *>(u"cifraVentas"_s), u"valor"_s), u"2"_s);
        QCOMPARE(texto(contenido->findChild<QWidget *>(u"cifraIngresos"_s), u"valor"_s), u"$1,900.00"_s);
        QCOMPARE(textos(contenido, u"venta"_s, u"hora"_s), QStringList({u"12:05"_s, u"13:00"_s}));
        // A whole quantity is shown without decimals, 1.5 keeps its fraction, and the second
        // sale's empty product list gives the fallback text.
        QCOMPARE(textos(contenido, u"venta"_s, u"productos"_s),
                 QStringList({u"2x Balata, 1.5x Aceite"_s, u"Sin detalle de productos"_s}));
        // A null customer reads "Mostrador". Known methods get their display name, while "vales",
        // which has none, is shown just as the server sent it.
        QCOMPARE(textos(contenido, u"venta"_s, u"detalle"_s),
                 QStringList({u"Mostrador · Ana · Efectivo + Tarjeta"_s, u"Taller Ruiz · Ana · vales"_s}));
        QStringList metodos;
        for (QLabel *l : contenido->findChildren<QLabel *>(u"metodo"_s))
            metodos.append(l->text());
        QCOMPARE(metodos, QStringList({u"Efectivo"_s, u"vales"_s}));
        QCOMPARE(texto(contenido, u"tituloVentas"_s), u"Ventas del día (2)"_s);

        // A sale on credit has no payment: no dangling separator.
        Json aCredito = corteJson("2024-05-31", 1);
        // Needs the fixture with one sale, because index 0 must already exist before its methods
        // are emptied.
        aCredito["ventas"][0]["metodos_pago"] = Json::array();
        _e->servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                               Respuesta::json(aCredito));
        lanzarRecarga();
        QCOMPARE(textos(_pagina->corteCaja()->contenido(), u"venta"_s, u"detalle"_s),
                 QStringList({u"Mostrador · Ana"_s}));

        // Rows count what they hold: sales, refunds, payments on accounts; a sale returned in
        // full or cancelled says so.
        Json devuelta = corteJson("2024-05-31", 1);
        // Only the state and the breakdown change; the payment methods remain, so the note about
        // the return has to come after them in the detail line.
        devuelta["ventas"][0]["estado"] = "devuelta";
        devuelta["desglose_metodo_pago"] =
            Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 950}, {"cantidad", 1}},
                         Json{{"metodo_pago", "Reembolsos en efectivo"},
                              {"monto", -950},
                              {"cantidad", 1},
                              {"tipo", "reembolso"}},
                         Json{{"metodo_pago", "Notas de crédito"},
                              {"monto", -50},
                              {"cantidad", 2},
                              {"tipo", "nota_credito"}},
                         Json{{"metodo_pago", "Abonos en efectivo"},
                              {"monto", 150},
                              {"cantidad", 1},
                              {"tipo", "abono"}}});
        _e->servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                               Respuesta::json(devuelta));
        lanzarRecarga();
        // Read again after the reload, as the checks below must look at the content built from the
        // new answer.
        contenido = _pagina->corteCaja()->contenido();
        QStringList cantidades;
        for (QLabel *l : contenido->findChildren<QLabel *>(u"cantidadMetodo"_s))
            cantidades.append(l->text());
        // The word follows "tipo", and a row without one counts sales. The count is taken from
        // "cantidad", so the credit notes show 2 whatever their amount.
        QCOMPARE(cantidades, (QStringList{u"1 venta(s)"_s, u"1 reembolso(s)"_s,
                                          u"2 nota(s) de crédito"_s, u"1 abono(s)"_s}));
        QCOMPARE(textos(contenido, u"venta"_s, u"detalle"_s),
                 QStringList({u"Mostrador · Ana · Efectivo + Tarjeta · Devuelta por completo"_s}));

        // A day without sales.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                               Respuesta::json(corteJson("2024-05-31", 0)));
        lanzarRecarga();
        contenido = _pagina->corteCaja()->contenido();
        QCOMPARE(texto(contenido->findChild<QWidget *>(u"cifraVentas"_s), u"valor"_s), u"0"_s);
        QCOMPARE(texto(contenido->findChild<QWidget *>(u"cifraIngresos"_s), u"valor"_s), u"$0.00"_s);
        QCOMPARE(texto(contenido->findChild<QWidget *>(u"cifraEfectivo"_s), u"valor"_s), u"$0.00"_s);
        // With an empty breakdown the whole section is left out, while the figures stay and show
        // zeros.
        QVERIFY(!contenido->findChild<QWidget *>(u"desglose"_s));
        QCOMPARE(texto(contenido, u"tituloVentas"_s), u"Ventas del día (0)"_s);
        QCOMPARE(texto(contenido, u"sinVentas"_s), u"Sin ventas registradas este día"_s);
    }

    // "entrada" is the position in the export menu, so these rows depend on the order CSV, Excel,
    // PDF that exportacionFallida checks.
    void exportarCorte_data()
    {
        QTest::addColumn<int>("entrada");
        QTest::addColumn<QString>("archivo");
        QTest::newRow("csv") << 0 << u"corte_caja_2024-05-31.csv"_s;
        QTest::newRow("xlsx") << 1 << u"corte_caja_2024-05-31.xlsx"_s;
        QTest::newRow("pdf") << 2 << u"corte_caja_2024-05-31.pdf"_s;
    }
    void exportarCorte()
    {
        QFETCH(int, entrada);
        QFETCH(QString, archivo);
        // Before the first load the menu is off.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                               Respuesta::json(corteJson("2024-05-31")).conDemora(300ms));
        // The 300 ms delay stays in force for later requests too, which keeps the next day's load
        // running while the export below is started.
        abrir();
        // (the load ran to its end in abrir; check the state a fresh tab starts in)
        auto *fresca = new CorteCajaTab(u"12"_s, u"x"_s, kZona);
        // This tab is never shown and has no cut, so there is nothing to export. It has no parent
        // either, hence the delete by hand.
        QVERIFY(!fresca->botonExportar()->boton()->isEnabled());
        delete fresca;

        CorteCajaTab *tab = _pagina->corteCaja();
        QVERIFY(tab->botonExportar()->boton()->isEnabled());
        // The next day's load still runs while the export writes the cut on screen.
        tab->cambiarDia(-1);
        // Checked with no wait in between: the load must count as running as soon as the day
        // changes, or the overlap would not be tested.
        QVERIFY(tab->cargando());
        tab->botonExportar()->menu()->actions().at(entrada)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !tab->exportando(); }, 10000));
        QCOMPARE(_compartir->compartidos.size(), 1);
        // The name carries 31 May, the day of the cut on screen, although the tab has already
        // moved on to 30 May.
        QCOMPARE(_compartir->compartidos[0].nombre, archivo);
        QVERIFY(!_compartir->compartidos[0].datos.isEmpty());
        // The folio is looked for only in the CSV, which is plain text; the other two formats are
        // just checked for having content.
        if (entrada == 0)
            QVERIFY(_compartir->compartidos[0].datos.contains("A-0101"));
        QVERIFY(!tab->botonExportar()->ocupado());
        // Lets the delayed load finish before cleanup takes the page down.
        esperar();
    }

    void exportacionFallida()
    {
        abrir();
        CorteCajaTab *tab = _pagina->corteCaja();
        // Stays set for both exports below. The PDF entry reports the cause given here, while the
        // CSV entry shows the general text.
        _compartir->falla = u"disco lleno"_s;
        lanzarYEsperar(tab, 2);
        QCOMPARE(textoBarraReportes(tab), u"Error al compartir: disco lleno"_s);
        lanzarYEsperar(tab, 0);
        QCOMPARE(textoBarraReportes(tab),
                 u"No se pudo exportar: Ocurrió un error inesperado. Intenta de nuevo."_s);
        // The menu stays usable.
        QVERIFY(tab->botonExportar()->boton()->isEnabled());
        const QStringList entradas = [&] {
            QStringList r;
            for (QAction *a : tab->botonExportar()->menu()->actions())
                r.append(a->text());
            return r;
        }();
        QCOMPARE(entradas, QStringList({u"Exportar como CSV (valores separados por comas)"_s,
                                        u"Exportar como Excel"_s,
                                        u"Exportar como PDF (documento portátil)"_s}));
    }

    // The answers are made to differ by day, so that the outcome tells whose was applied: day 30
    // has one sale and comes after 500 ms, day 31 has two and comes at once.
    void cargasSuperpuestasYFallas()
    {
        abrir();
        CorteCajaTab *tab = _pagina->corteCaja();
        _e->servidor.responderCon("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                                  [](const Solicitud &s) {
                                      const QByteArray f = s.consultaCruda.mid(6);
                                      Respuesta r = Respuesta::json(corteJson(f.constData(), f.endsWith("30") ? 1 : 2));
                                      if (f.endsWith("30"))
                                          r.conDemora(500ms);
                                      return r;
                                  });
        const Ruta corteCaja = Ruta::regex("^/reportes/corte-caja/12$");
        const int pedidos = _e->servidor.cuenta(corteCaja);
        tab->cambiarDia(-1);
        // The request for day 30 must have reached the server before the day changes back;
        // otherwise there might be no late answer to drop.
        QTRY_COMPARE(_e->servidor.cuenta(corteCaja), pedidos + 1); // day 30 asked for
        tab->cambiarDia(1);
        esperar();
        // esperar ends with day 31's load, while the other answer is still on its way. Without
        // this wait the checks below would pass before the late answer had a chance to replace the
        // cut.
        QVERIFY(esperarQueLlegue(_e->servidor, corteCaja, pedidos + 2)); // day 30's, dropped
        QCOMPARE(tab->tituloDia()->text(), u"Hoy"_s);
        QCOMPARE(tab->corte()->fecha, QDate(2024, 5, 31));
        QCOMPARE(tab->corte()->ventas.size(), 2);
        QVERIFY(tab->contenido()->isEnabled());

        // A failed load for another day: the red card above the earlier cut, greyed.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/corte-caja/12$"),
                               Respuesta::error(400, u"Servidor caído"_s));
        tab->cambiarDia(-1);
        esperar();
        QVERIFY(tab->avisoError()->isVisible());
        QCOMPARE(tab->avisoError()->texto(), u"Servidor caído"_s);
        QVERIFY(tab->contenido()->isVisible());
        // The cut kept on screen is that of 31 May while the title says 30 May, so it is disabled
        // to show that it does not belong to the selected day.
        QVERIFY(!tab->contenido()->isEnabled());
        QCOMPARE(tab->tituloDia()->text(), u"jueves 30 de mayo"_s);
        // The same day failing again keeps its cut readable.
        tab->cambiarDia(1);
        esperar();
        QVERIFY(tab->avisoError()->isVisible());
        // The load failed here too, but the kept cut and the selected day are both 31 May again,
        // so the content is enabled although the error card remains.
        QVERIFY(tab->contenido()->isEnabled());
    }

    void utilidadRangos()
    {
        abrir(1);
        UtilidadTab *tab = _pagina->utilidad();
        // Gives the most recent request to a route, so each check sees the effect of the last
        // click. At least one request to that route must have been made.
        auto ultimo = [this](const char *r) {
            return consultaDe(_e->servidor.solicitudesA(Ruta::regex(r)).constLast());
        };
        // The week preset is today and the six days before it: 31 May minus 6 is 25 May. Both
        // requests of the pair must carry the same range.
        QCOMPARE(ultimo("^/reportes/utilidad/12$"),
                 u"/reportes/utilidad/12?fecha_inicio=2024-05-25&fecha_fin=2024-05-31"_s);
        QCOMPARE(ultimo("^/reportes/productos-top/12$"),
                 u"/reportes/productos-top/12?fecha_inicio=2024-05-25&fecha_fin=2024-05-31&limit=10"_s);
        QVERIFY(tab->chip(UtilidadTab::RangoPreset::semana)->isChecked());
        QCOMPARE(tab->chipPersonalizado()->text(), u"Rango personalizado"_s);

        tab->chip(UtilidadTab::RangoPreset::hoy)->click();
        esperar();
        QCOMPARE(ultimo("^/reportes/utilidad/12$"),
                 u"/reportes/utilidad/12?fecha_inicio=2024-05-31&fecha_fin=2024-05-31"_s);

        // A custom range.
        const int antes = _e->servidor.cuenta(Ruta::regex("^/reportes/utilidad/12$"));
        tab->chipPersonalizado()->click();
        auto *dialogo = dialogoReporteVisible<DialogoRangoFechas>();
        QVERIFY(dialogo);
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QVERIFY(esperarCalma()); // a dismissed dialog asks for nothing
        QCOMPARE(_e->servidor.cuenta(Ruta::regex("^/reportes/utilidad/12$")), antes);
        tab->chipPersonalizado()->click();
        dialogo = dialogoReporteVisible<DialogoRangoFechas>();
        QVERIFY(dialogo);
        // The first pick sets the start of the range and the second its end, and both are included
        // in the request.
        dialogo->elegirDia(QDate(2024, 4, 1));
        dialogo->elegirDia(QDate(2024, 4, 15));
        dialogo->accept();
        QVERIFY(QTest::qWaitFor(
            [&] { return _e->servidor.cuenta(Ruta::regex("^/reportes/utilidad/12$")) == antes + 1; },
            5000));
        esperar();
        // The chip shows the chosen range in place of its general name, and no preset may stay
        // checked next to it.
        QCOMPARE(tab->chipPersonalizado()->text(), u"01/04/24 – 15/04/24"_s);
        for (auto p : {UtilidadTab::RangoPreset::hoy, UtilidadTab::RangoPreset::semana,
                       UtilidadTab::RangoPreset::mes})
            QVERIFY(!tab->chip(p)->isChecked());
        QCOMPARE(ultimo("^/reportes/productos-top/12$"),
                 u"/reportes/productos-top/12?fecha_inicio=2024-04-01&fecha_fin=2024-04-15&limit=10"_s);

        // One request of the pair failing keeps the earlier report and products, greyed.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/productos-top/12$"),
                               Respuesta::error(400, u"Sin productos"_s));
        tab->chip(UtilidadTab::RangoPreset::semana)->click();
        esperar();
        QCOMPARE(tab->avisoError()->texto(), u"Sin productos"_s);
        QVERIFY(tab->reporte().has_value());
        // The report request succeeds and only the products fail, yet both stay as they were. The
        // two products come from the earlier load, and the content is greyed because the range has
        // changed.
        QCOMPARE(tab->productos().size(), 2);
        QVERIFY(!tab->contenido()->isEnabled());

        // "Este mes" on the first of the month.
        _ahora = QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::UTC);
        // The preset reads the clock when clicked, so the open page sees the moved date. 18:00 UTC
        // is noon in Mexico City, and on the first the range is a single day. The products still
        // answer with an error, so only the request is checked.
        tab->chip(UtilidadTab::RangoPreset::mes)->click();
        esperar();
        QCOMPARE(ultimo("^/reportes/utilidad/12$"),
                 u"/reportes/utilidad/12?fecha_inicio=2024-05-01&fecha_fin=2024-05-01"_s);
    }

    void tarjetasDeUtilidad()
    {
        _e->servidor.responder("GET", Ruta::regex("^/reportes/utilidad/12$"),
                               Respuesta::json(utilidadJson(7, 12.25, 3)));
        // Opened after the answer is replaced, since the page loads as soon as it is shown.
        abrir(1);
        QWidget *c = _pagina->utilidad()->contenido();
        // 12.25 rounds half up to 12.3.
        QCOMPARE(texto(c, u"margen"_s), u"Margen de utilidad: 12.3%"_s);
        QCOMPARE(texto(c, u"ventasCount"_s), u"5 venta(s)"_s);
        QVERIFY(c->findChild<CajaAviso *>(u"avisoSinCosto"_s)->texto().startsWith(u"3 línea(s)"_s));
        QCOMPARE(textos(c, u"producto"_s, u"posicion"_s), QStringList({u"1"_s, u"2"_s}));
        QCOMPARE(textos(c, u"producto"_s, u"unidades"_s),
                 QStringList({u"SKU BAL-01 · 12 unidades vendidas"_s, u"3 unidades vendidas"_s}));
        QVERIFY(c->findChild<GraficaBarras *>());

        _e->servidor.responder("GET", Ruta::regex("^/reportes/utilidad/12$"),
                               Respuesta::json(utilidadJson(7, nullptr, 0)));
        _pagina->recargar();
        esperar();
        c = _pagina->utilidad()->contenido();
        QVERIFY(!c->findChild<QWidget *>(u"tarjetaMargen"_s));
        // The sales count disappears together with the margin card, although the answer still says
        // 5 sales. The notice goes because no line lacks its cost.
        QVERIFY(!c->findChild<QWidget *>(u"ventasCount"_s));
        QVERIFY(!c->findChild<QWidget *>(u"avisoSinCosto"_s));
    }

    void grafica_data()
    {
        QTest::addColumn<double>("ingresos");
        QTest::addColumn<QString>("valor");
        // The thousands form is chosen by the value before rounding: 999.6 is below 1000, so it is
        // rounded to "1000" and does not become "1.0k".
        QTest::newRow("redondeo") << 999.6 << u"1000"_s;
        QTest::newRow("mil") << 1000.0 << u"1.0k"_s;
        QTest::newRow("miles") << 12500.0 << u"12.5k"_s;
        QTest::newRow("poco") << 12.4 << u"12"_s;
    }
    void grafica()
    {
        QFETCH(double, ingresos);
        QFETCH(QString, valor);
        QCOMPARE(GraficaBarras::textoValor(ingresos), valor);
    }

    void graficaBarras()
    {
        // Makes n days ending on 31 May, with tope on the last one and resto on the others, so the
        // highest index is normally the tallest bar.
        const auto dias = [](int n, double tope, double resto) {
            QList<UtilidadDia> r;
            for (int i = 0; i < n; ++i)
                r.append(UtilidadDia{QDate(2024, 5, 31).addDays(i - n + 1), i == n - 1 ? tope : resto, 0, 0});
            return r;
        };
        GraficaBarras catorce(dias(14, 1250, 625));
        // 700 px over 14 days makes columns of 50 px, which the pointer checks at the end depend
        // on: 699 falls in column 13 and 10 in column 0.
        catorce.resize(700, GraficaBarras::altoFila);
        // Fourteen days is the most that still gets labels; the chart of fifteen below has none.
        QVERIFY(catorce.conEtiquetas());
        // The largest day stands 100 px and the rest are in proportion: 625 of 1250 gives 50.
        QCOMPARE(catorce.altoBarra(13), 100.0);
        QCOMPARE(catorce.altoBarra(0), 50.0);
        QCOMPARE(catorce.textoAyuda(13), u"31/05/24: $1,250.00"_s);
        QCOMPARE(catorce.height(), 160);
        QVERIFY(!GraficaBarras(dias(15, 10, 1)).conEtiquetas());
        // The floor: a tiny day and an all-zero range both stand 2 px.
        QCOMPARE(GraficaBarras(dias(3, 1000, 1)).altoBarra(0), 2.0);
        GraficaBarras ceros(dias(5, 0, 0));
        // With a largest value of zero there is no proportion to compute, and the bars still get
        // the minimum height.
        QCOMPARE(ceros.altoBarra(4), 2.0);
        // No days: nothing drawn, no space taken.
        GraficaBarras vacia({});
        QCOMPARE(vacia.height(), 0);
        // The tooltip follows the pointer to its column.
        QCOMPARE(catorce.columnaEn(699), 13);
        QCOMPARE(catorce.columnaEn(10), 0);
    }

    // The page was built with the zone of sign-in; a fiscal-settings save changed the active
    // one since, and every tab reads it when it loads.
    void zonaFrescaAlCargar()
    {
        establecerZonaHorariaActiva(u"America/Tijuana"_s);
        abrir();
        // Tijuana is at UTC-7 in May, so 18:05Z reads 11:05 where the zone given to the page would
        // read 12:05. The active zone has to win over the one from the constructor.
        QCOMPARE(textos(_pagina->corteCaja()->contenido(), u"venta"_s, u"hora"_s),
                 QStringList({u"11:05"_s, u"12:00"_s}));
        _pagina->pestanas()->mostrarPestana(2);
        esperar();
        QCOMPARE(texto(_pagina->ventasPorRevisar()->tarjetas()[0], u"subtitulo"_s),
                 u"31/05/24 11:05 · Ana"_s);
    }

    void ventasPorRevisarPaginas()
    {
        abrir(2);
        VentasPorRevisarTab *tab = _pagina->ventasPorRevisar();
        QCOMPARE(tab->vistaActual(), tab->vistaLista());
        // The 45 sales arrive in one answer and the tab splits them into pages of 20, 20 and 5.
        QCOMPARE(tab->tarjetas().size(), 20);
        QCOMPARE(tab->paginacion()->textoRango(), u"1–20 de 45"_s);
        QCOMPARE(texto(tab->tarjetas()[0], u"titulo"_s), u"R-1 — $100.00"_s);
        QCOMPARE(texto(tab->tarjetas()[0], u"subtitulo"_s), u"31/05/24 12:05 · Ana"_s);
        QCOMPARE(texto(tab->tarjetas()[1], u"subtitulo"_s), u"31/05/24 12:05 · Ana · Taller Ruiz"_s);
        // Scrolls to the bottom first; from the top, the check that a new page begins at 0 would
        // prove nothing.
        tab->vistaLista()->verticalScrollBar()->setValue(tab->vistaLista()->verticalScrollBar()->maximum());
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->paginacion()->textoRango(), u"21–40 de 45"_s);
        // Retried because the scroll position may settle only after the event loop has run, unlike
        // the range text, which is compared right after the click.
        QTRY_COMPARE(tab->vistaLista()->verticalScrollBar()->value(), 0);
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->paginacion()->textoRango(), u"41–45 de 45"_s);
        QCOMPARE(tab->tarjetas().size(), 5);

        // A failure replaces the whole tab; "Reintentar" brings the spinner, then the list.
        _e->servidor.responder("GET", Ruta::regex("^/reportes/ventas-por-revisar/12$"),
                               Respuesta::error(400, u"Servidor caído"_s));
        _pagina->recargar();
        esperar();
        QCOMPARE(tab->vistaActual(), tab->vistaError());
        QCOMPARE(tab->textoError()->text(), u"Servidor caído"_s);
        _e->servidor.responder("GET", Ruta::regex("^/reportes/ventas-por-revisar/12$"),
                               Respuesta::json(ventasPorRevisar(20)).conDemora(200ms));
        tab->botonReintentar()->click();
        // The 200 ms delay keeps the answer away long enough to see the spinner, which must be
        // there as soon as the click returns.
        QCOMPARE(tab->vistaActual(), tab->vistaCargando());
        esperar();
        QCOMPARE(tab->vistaActual(), tab->vistaLista());
        // Twenty sales fill exactly one page, so there is nothing to page through and the control
        // is hidden.
        QVERIFY(tab->paginacion()->isHidden());
        QCOMPARE(tab->tarjetas().size(), 20);

        _e->servidor.responder("GET", Ruta::regex("^/reportes/ventas-por-revisar/12$"),
                               Respuesta::json(Json::array()));
        _pagina->recargar();
        esperar();
        QCOMPARE(tab->vistaActual(), tab->vistaVacia());
        // Only the beginning is compared, which leaves the rest of the explanation free to change.
        QVERIFY(tab->vistaVacia()->mensaje().startsWith(
            u"No hay ventas pendientes de revisión.\n\nAquí aparecerían"_s));
    }

private:
    // Holds the recorder that init installs. Tests read the shared files from it and set falla on
    // it to make sharing fail.
    std::shared_ptr<CompartirGrabador> _compartir;

    // The new answer must be set on the server before this is called. Widgets found earlier should
    // be looked up again afterwards.
    void lanzarRecarga()
    {
        _pagina->recargar();
        esperar();
    }
    // Triggers a menu entry by position and waits up to 10 seconds for the export to end. It
    // relies on exportando() being true by the time trigger() returns; otherwise the wait would
    // end before the result exists.
    void lanzarYEsperar(CorteCajaTab *tab, int entrada)
    {
        tab->botonExportar()->menu()->actions().at(entrada)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !tab->exportando(); }, 10000));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included at the
// end, after the full class.
TOVARAL_PRUEBA(TstReportesPage)
#include "tst_reportes_page.moc"
