// The quotes page against the fake server: the four loads, the cards by state, the filter,
// the editor and its create, the conversion with its payment, the two write mends, failures and
// printing.
#include "catalogo_prueba.h"
#include "core/utils/formato.h"
#include "core/utils/reloj.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/empty_state_card.h"
#include "cotizaciones_falsas.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "formularios_prueba.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "pages/cotizaciones/cotizacion_card.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/dialogo_cobrar.h"
#include "pages/cotizaciones/dialogo_convertir.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The 12 is the company id that the tests pass to the page. Loads of the list are counted on this
// route, while creating a quote goes to "/cotizaciones" without the id.
const QString kRutaCotizaciones = u"/cotizaciones/12"_s;

// The server of a store with two customers, one 150.00 product among many and two levels.
struct EscenaCotizaciones
{
    // Order matters here: cotizaciones is built on e.servidor, so e has to be declared before it.
    EntornoPagina e;
    CotizacionesFalsas cotizaciones{e.servidor};
    std::unique_ptr<CotizacionesPage> pagina;

    // Answers are registered before a page exists, so its first requests find them. A test that
    // needs other data registers its own for the same route before calling abrir().
    EscenaCotizaciones()
    {
        e.servidor.responder("GET", "/clientes/12",
                             Respuesta::json(Json::array({clienteJson(u"c1"_s, u"Lupita Ortega"_s),
                                                          clienteJson(u"c2"_s, u"Taller Ruiz"_s)})));
        // Tests pick products by position: p1 at 150.00 is the first in the catalogue and p2 at
        // 89.50 the second.
        Json productos = Json::array({productoJson({u"p1"_s, u"Balata delantera"_s, {}, {}, 150.0}),
                                      productoJson({u"p2"_s, u"Bujía de iridio"_s, {}, {}, 89.5})});
        // Adds 68 fillers to make 70 products, enough for busquedaDelCatalogo to move two pages
        // forward.
        for (int i = 3; i <= 70; ++i)
            productos.push_back(productoJson({u"p%1"_s.arg(i), u"Filtro %1"_s.arg(i)}));
        e.servidor.responder("GET", "/productos/12", Respuesta::json(productos));
        // The first level, n1, is the one the load selects. The 12.5 of the second shows that
        // prices use the exact percentage while its chip shows a rounded one.
        e.servidor.responder("GET", "/niveles_precio/12",
                             Respuesta::json(Json::array({nivelJson(u"n1"_s, u"Taller"_s, 10),
                                                          nivelJson(u"n2"_s, u"Mayoreo"_s, 12.5)})));
        e.servidor.responder("POST", "/errores/reportar-cliente", Respuesta::json(Json::object()));
    }
    // The page goes first, while the server it talks to still exists.
    ~EscenaCotizaciones() { pagina.reset(); }

    // Add the quotes a test needs before calling this: it returns once the first load is over, and
    // what is added later shows up at the next reload.
    CotizacionesPage &abrir(QSize tamano = QSize(1280, 900))
    {
        pagina = std::make_unique<CotizacionesPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina->resize(tamano);
        pagina->show();
        // QVERIFY leaves with a bare return, which would not compile in a function that returns a
        // reference. Inside the lambda it does, but a failure then ends the lambda alone: the test
        // is marked as failed and abrir() still returns the page.
        [&] { QVERIFY(e.esperarCarga(*pagina)); }();
        return *pagina;
    }

    // Cards are built against a time budget: on a busy machine the one asked for may come in a
    // later turn of the event loop.
    CotizacionCard *tarjeta(const QString &id) const
    {
        // Null when the card does not turn up in time. Tests ask again after a reload instead of
        // keeping the pointer, since a reload may replace the cards.
        CotizacionCard *encontrada = nullptr;
        const bool hallada = QTest::qWaitFor([&] {
            for (CotizacionCard *t : pagina->tarjetas())
                if (t->cotizacion().idCotizacion == id)
                    encontrada = t;
            return encontrada != nullptr;
        });
        return hallada ? encontrada : nullptr;
    }

    // Matches the whole caption and gives null when no chip has it.
    QPushButton *chip(const QString &texto) const
    {
        for (QPushButton *c : pagina->chipsEstado())
            if (c->text() == texto)
                return c;
        return nullptr;
    }

    bool listaCargada() const
    {
        // Returns at once when no load is running, so it belongs after the action that starts one.
        // Where the load follows another request, as after "Apartar", the tests first wait for the
        // server to see the GET.
        return QTest::qWaitFor([this] { return !pagina->cargandoCotizaciones(); }, 10000);
    }
};

// A closed dialog can still be a child of the page, so the visible one is taken and not simply the
// first. Asked for a QDialog, it accepts any kind of dialog. Null if none opens within five
// seconds.
template <class D> D *dialogoCotizacion(QWidget *padre)
{
    D *encontrado = nullptr;
    const bool abierto = QTest::qWaitFor(
        [&] {
            for (D *d : padre->findChildren<D *>())
                if (d->isVisible())
                    encontrado = d;
            return encontrado != nullptr;
        },
        5000);
    return abierto ? encontrado : nullptr;
}

// The one on screen: a redraw leaves the old widgets behind until their deletion runs.
template <class W> W *visible(const QWidget *padre, const QString &nombre = {})
{
    // Runs the pending deleteLater() calls now; otherwise findChild() could return a label of the
    // previous drawing with its old text. Without a name it returns the first W it finds.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return padre->findChild<W *>(nombre);
}

QString textoBarra(QWidget *donde)
{
    const BarraMensaje *barra = barraActual(donde);
    return barra ? barra->texto() : QString();
}

// Reads what the fake server holds, as opposed to what a card shows. The quote must exist, because
// the lookup is dereferenced unchecked.
QString estadoGuardado(const CotizacionesFalsas &cotizaciones, const QString &id)
{
    return deStd(cotizaciones.cotizacion(id)->value("estado", std::string()));
}

// A line of 120.50 × 2 and one of 80 × 1, nothing sold yet.
Json cotizacionDosLineas(const QString &estado = u"abierta"_s)
{
    // The total is 2 × 120.50 + 80 = 321.00, the amount the payment dialog offers in the
    // conversion tests.
    return cotizacionJson(u"q1"_s, estado,
                          {{u"d1"_s, u"Amortiguador"_s, 2, 120.50}, {u"d2"_s, u"Rótula"_s, 1, 80}});
}

} // namespace

// Apart from the tests that build a card or a dialog alone, each one sets up its own scene, works
// the page through its buttons and checks two sides: what the page shows and which requests the
// fake server received. Counting requests also proves that something was not sent, and the opening
// load already accounts for the first GET of the list.
class TstCotizacionesPage : public QObject
{
    Q_OBJECT
private slots:
    // Two tests fix the clock, and this releases it even when one of their checks fails and
    // returns early.
    void cleanup() { establecerRelojParaPruebas({}); }

    void abrirCargaLasCuatroListasYNombraClientes()
    {
        EscenaCotizaciones s;
        // The three quotes cover the ways a card names its customer: q1 has none and reads
        // "Público general", q2 has c2, which is in the list, and q3 has c9, which is not and
        // reads "Cliente". q2 also lacks a folio.
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s, {}, u"COT-1"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q2"_s, u"abierta"_s, {}, std::nullopt, u"c2"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q3"_s, u"abierta"_s, {}, u"COT-3"_s, u"c9"_s));
        CotizacionesPage &pagina = s.abrir();
        for (const QString &ruta : {u"/clientes/12"_s, u"/productos/12"_s, u"/niveles_precio/12"_s,
                                    kRutaCotizaciones})
            QCOMPARE(s.e.servidor.cuenta(ruta, "GET"), 1);
        // No query at all means no state filter: the page opens on every state.
        QCOMPARE(s.e.servidor.solicitudesA(kRutaCotizaciones).constFirst().consultaCruda,
                 QByteArray());
        QCOMPARE(pagina.textoEncontradas(), u"3 encontradas"_s);
        QCOMPARE(s.tarjeta(u"q1"_s)->findChild<QLabel *>(u"cliente"_s)->text(), u"Público general"_s);
        QCOMPARE(s.tarjeta(u"q2"_s)->findChild<QLabel *>(u"cliente"_s)->text(), u"Taller Ruiz"_s);
        QCOMPARE(s.tarjeta(u"q2"_s)->findChild<QLabel *>(u"folio"_s)->text(), u"Sin folio"_s);
        QCOMPARE(s.tarjeta(u"q3"_s)->findChild<QLabel *>(u"cliente"_s)->text(), u"Cliente"_s);
        // The first level is chosen by the load.
        QCOMPARE(pagina.editor()->nivelElegido()->idNivel, u"n1"_s);
        // The chip rounds 12.5 to 13, but prices do not: crearCotizacion gets $262.50 for two
        // units of 150.00 at this level.
        QCOMPARE(pagina.editor()->chipsNivel().at(1)->text(), u"Mayoreo (-13%)"_s);
        QCOMPARE(pagina.editor()->chipsNivel().at(0)->text(), u"Taller (-10%)"_s);
    }

    // Customers that answer after the quotes: the cards already built keep their place and take
    // the names.
    void clientesTardiosNombranLasTarjetasHechas()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s, {}, u"COT-1"_s, u"c2"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q2"_s, u"abierta"_s, {}, u"COT-2"_s));
        const QByteArray clientes =
            serializarJson(Json::array({clienteJson(u"c2"_s, u"Taller Ruiz"_s)}));
        // The customers' answer is held until the gate opens, which fixes the order of arrival
        // without relying on delays.
        auto compuerta = std::make_shared<Compuerta>();
        s.e.servidor.responder("GET", "/clientes/12", Respuesta::enPartes(clientes, 0, compuerta));
        // The page is built by hand because abrir() waits for the whole load, and that cannot end
        // while the gate is shut.
        s.pagina = std::make_unique<CotizacionesPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        s.pagina->resize(1280, 900);
        s.pagina->show();
        CotizacionCard *conCliente = s.tarjeta(u"q1"_s);
        QVERIFY(conCliente);
        // Turns null if the card is deleted. Comparing addresses is not enough, since a new card
        // could be given the place of the old one in memory.
        QPointer<CotizacionCard> hecha(conCliente);
        QCOMPARE(conCliente->findChild<QLabel *>(u"cliente"_s)->text(), u"Cliente"_s);

        compuerta->abrir();
        QVERIFY(s.e.esperarCarga(*s.pagina));
        QVERIFY(hecha);
        QCOMPARE(s.tarjeta(u"q1"_s), conCliente);
        QCOMPARE(conCliente->findChild<QLabel *>(u"cliente"_s)->text(), u"Taller Ruiz"_s);
        QCOMPARE(s.tarjeta(u"q2"_s)->findChild<QLabel *>(u"cliente"_s)->text(),
                 u"Público general"_s);
    }

    // Actions are compared as a list, so their order on the card counts too. The last column tells
    // whether a due line is shown, which here happens for "abierta" and "apartada".
    void tarjetaPorEstado_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QStringList>("acciones");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("vigencia");
        const QString a = u"Apartar"_s, r = u"Reabrir"_s, v = u"Convertir a venta"_s,
                      c = u"Cancelar"_s, i = u"Imprimir"_s;
        QTest::newRow("abierta") << u"abierta"_s << QStringList{a, v, c, i} << u"Abierta"_s
                                 << QColor(0x38BDF8) << true;
        QTest::newRow("apartada") << u"apartada"_s << QStringList{r, v, c, i} << u"Apartada"_s
                                  << QColor(0xF59E0B) << true;
        QTest::newRow("parcial") << u"parcial"_s << QStringList{v, c, i} << u"Parcial"_s
                                 << QColor(0x7C5CFF) << false;
        QTest::newRow("vendida") << u"vendida"_s << QStringList{i} << u"Vendida"_s
                                 << QColor(0x22C55E) << false;
        QTest::newRow("cancelada") << u"cancelada"_s << QStringList{i} << u"Cancelada"_s
                                   << QColor(0x6B7280) << false;
        QTest::newRow("vencida") << u"vencida"_s << QStringList{r, c, i} << u"Vencida"_s
                                 << QColor(0xEF4444) << false;
        // A state the program does not know shows its raw text in grey and keeps just the cancel
        // and print actions; nothing that would sell or reserve is offered.
        QTest::newRow("desconocido") << u"en_revision"_s << QStringList{c, i} << u"en_revision"_s
                                     << QColor(0x9E9E9E) << false;
    }
    void tarjetaPorEstado()
    {
        QFETCH(QString, estado);
        QFETCH(QStringList, acciones);
        QFETCH(QString, etiqueta);
        QFETCH(QColor, color);
        QFETCH(bool, vigencia);
        // Set before the due time of the sample quote, 2026-12-16 16:00 UTC, so the due line does
        // not depend on the day the tests run.
        establecerRelojParaPruebas([] { return QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC); });
        CotizacionCard tarjeta(Cotizacion::fromJson(cotizacionJson(u"q"_s, estado)), u"X"_s, false);
        QCOMPARE(tarjeta.acciones(), acciones);
        QCOMPARE(tarjeta.textoEstado(), etiqueta);
        QCOMPARE(tarjeta.colorEstado(), color);
        QCOMPARE(!tarjeta.textoVigencia().isEmpty(), vigencia);
    }

    void vigenciaSigueAlReloj()
    {
        // Due 2026-12-16T16:00:00Z: 10:00 in Mexico City.
        const Cotizacion cotizacion = Cotizacion::fromJson(cotizacionJson(u"q"_s, u"abierta"_s));
        // Forty hours before the due time; the second clock below is eight hours after it.
        establecerRelojParaPruebas([] { return QDateTime(QDate(2026, 12, 15), QTime(0, 0), Qt::UTC); });
        CotizacionCard antes(cotizacion, u"X"_s, false);
        QCOMPARE(antes.textoVigencia(), u"Vence: 2026-12-16 10:00:00"_s);
        establecerRelojParaPruebas([] { return QDateTime(QDate(2026, 12, 17), QTime(0, 0), Qt::UTC); });
        CotizacionCard despues(cotizacion, u"X"_s, false);
        // Passing the due time changes the due line and its colour and nothing else: the state
        // comes from the server, so the card still says "Abierta" and keeps its four actions.
        QCOMPARE(despues.textoEstado(), u"Abierta"_s);
        QCOMPARE(despues.textoVigencia(), u"Vencida"_s);
        QCOMPARE(despues.colorVigencia(), QColor(0xEF4444));
        QCOMPARE(despues.acciones().size(), 4);
    }

    void filtroYCargaMasNueva()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"vencida"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q2"_s, u"apartada"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q3"_s, u"apartada"_s));
        CotizacionesPage &pagina = s.abrir();
        s.chip(u"Vencida"_s)->click();
        QVERIFY(s.listaCargada());
        // The filtering is done by the server: the chip becomes a query and the page shows what
        // comes back, here one quote out of three.
        QCOMPARE(s.e.servidor.solicitudesA(kRutaCotizaciones).constLast().consultaCruda,
                 QByteArray("estado=vencida"));
        QCOMPARE(pagina.cotizaciones().size(), 1);
        s.chip(u"Todas"_s)->click();
        QVERIFY(s.listaCargada());
        QCOMPARE(s.e.servidor.solicitudesA(kRutaCotizaciones).constLast().consultaCruda,
                 QByteArray());
        QCOMPARE(pagina.cotizaciones().size(), 3);

        // The "vencida" answer comes last but was asked first: it changes nothing.
        s.e.servidor.encolar("GET", kRutaCotizaciones,
                             Respuesta::json(Json::array({cotizacionJson(u"q1"_s, u"vencida"_s)}))
                                 .conDemora(500ms));
        s.chip(u"Vencida"_s)->click();
        // The opening load, "Vencida" and "Todas" made three, so this is the fourth. Waiting for
        // it makes sure the queued slow answer goes to this request; otherwise the next click
        // could take it.
        QTRY_COMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 4); // "vencida" asked for
        s.chip(u"Apartada"_s)->click();
        QTRY_COMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 5);
        // Waits for the slow answer as well. Without this the checks below would run before it
        // arrived and prove nothing.
        QVERIFY(esperarQueLleguenTodas(s.e.servidor, kRutaCotizaciones)); // "vencida" too
        // Had the late answer been taken, the list would hold the single "vencida" quote instead
        // of the two held ones.
        QCOMPARE(pagina.cotizaciones().size(), 2);
        for (const Cotizacion &c : pagina.cotizaciones())
            QCOMPARE(c.estado, u"apartada"_s);
        QCOMPARE(pagina.filtro(), std::optional(u"apartada"_s));
        QVERIFY(s.chip(u"Apartada"_s)->isChecked());
    }

    void crearCotizacion()
    {
        EscenaCotizaciones s;
        CotizacionesPage &pagina = s.abrir();
        EditorCotizacion *editor = pagina.editor();

        // An empty cart is refused on the page itself: the line appears and no request leaves.
        editor->botonCrear()->click();
        QCOMPARE(pagina.lineaError(), std::optional(u"Agrega al menos un producto"_s));
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones", "POST"), 0);

        const Producto balata = editor->productosFiltrados().constFirst();
        editor->agregarAlCarrito(balata);
        // Adding the same product again raises the quantity of its line to 2 instead of adding a
        // second line.
        editor->agregarAlCarrito(balata);
        QCOMPARE(editor->carrito().size(), 1);
        // At the chosen level's prices, and again at once when another level is chosen.
        QCOMPARE(visible<QLabel>(editor->panelCarrito(), u"subtotalLinea"_s)->text(),
                 u"Subtotal: $270.00"_s);
        // At 10 % off, 150.00 becomes 135.00, and two make 270.00. At 12.5 % off it is 131.25, and
        // two make 262.50.
        QCOMPARE(editor->textoTotal(), u"Total: $270.00"_s);
        QCOMPARE(editor->pildoraNivel()->text(), u"Taller"_s);
        editor->chipsNivel().at(1)->click();
        QCOMPARE(editor->textoTotal(), u"Total: $262.50"_s);
        QCOMPARE(visible<QLabel>(editor->panelCarrito(), u"subtotalLinea"_s)->text(),
                 u"Subtotal: $262.50"_s);
        QCOMPARE(editor->pildoraNivel()->text(), u"Mayoreo"_s);
        // Back to n1, the level the request body further down must carry.
        editor->chipsNivel().at(0)->click();
        QCOMPARE(editor->textoTotal(), u"Total: $270.00"_s);
        // "−" at 1 keeps the line; only the delete button drops it.
        editor->agregarAlCarrito(editor->productosFiltrados().at(1));
        // Asking for 0 leaves the quantity at 1, so lowering a line cannot remove it by accident.
        editor->cambiarCantidad(u"p2"_s, 0);
        QCOMPARE(editor->carrito().at(1).cantidad, 1);
        editor->quitarDelCarrito(u"p2"_s);

        s.e.servidor.responder("POST", "/cotizaciones",
                               Respuesta::json(cotizacionJson(u"q9"_s, u"abierta"_s), 201)
                                   .conDemora(300ms));
        // The answer is delayed by 300 ms so that the busy caption, the disabled button and the
        // late addition to the cart can all be checked while the request is under way.
        editor->botonCrear()->click();
        QCOMPARE(editor->botonCrear()->text(), u"Creando..."_s);
        QVERIFY(!editor->botonCrear()->isEnabled());
        // Added while the create runs: it stays.
        editor->agregarAlCarrito(editor->productosFiltrados().at(1));
        QTRY_COMPARE(pagina.lineaExito(), std::optional(u"Cotización creada correctamente"_s));
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones", "POST"), 1);
        const Solicitud enviada = s.e.servidor.solicitudesA("/cotizaciones", "POST").constFirst();
        // The exact body: a missing customer and empty notes travel as null, the validity defaults
        // to 48 hours, and p2, added after the click, is not in it.
        QCOMPARE(QString::fromUtf8(enviada.cuerpo),
                 uR"({"id_empresa":"12","id_cliente":null,"id_nivel":"n1","notas":null,"vigencia_horas":48,"detalles":[{"id_producto":"p1","cantidad":2}]})"_s);
        QTRY_VERIFY(editor->botonCrear()->isEnabled());
        // One GET from opening the page and one from the reload after the create.
        QCOMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 2);
        // A successful create takes out of the cart what was sent and not the whole cart, so the
        // product added meanwhile is still there.
        QCOMPARE(editor->carrito().size(), 1);
        QCOMPARE(editor->carrito().constFirst().producto.idProducto, u"p2"_s);
        editor->quitarDelCarrito(u"p2"_s);
        QCOMPARE(visible<EmptyStateCard>(editor->panelCarrito())->mensaje(),
                 u"Todavía no agregas productos."_s);
        // A previous success line stays when the empty cart is refused.
        editor->botonCrear()->click();
        QCOMPARE(pagina.lineaExito(), std::optional(u"Cotización creada correctamente"_s));
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones", "POST"), 1);
    }

    // With a single price level, drawn as chosen: the cart prices at it, the request carries it,
    // and the total shown before "Crear cotización" is the total the server saves.
    void totalMostradoEsElGuardado_data()
    {
        // The negative percentage is a marker for the body, which then has the server answer with
        // an empty list of levels.
        QTest::addColumn<double>("pct"); // below 0: no level configured
        QTest::addColumn<double>("precio");
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<QString>("total");
        QTest::newRow("mayoreo") << 10.0 << 189.5 << 1 << u"$170.55"_s;
        QTest::newRow("otro producto") << 10.0 << 95.0 << 1 << u"$85.50"_s;
        QTest::newRow("medio por ciento") << 12.5 << 150.0 << 2 << u"$262.50"_s;
        // Rounding goes by unit: 89.50 less 7.5 % is 82.7875, so 82.79, and three make 248.37.
        // Rounding only at the end would give 248.36.
        QTest::newRow("centavo redondeado") << 7.5 << 89.5 << 3 << u"$248.37"_s;
        QTest::newRow("sin niveles") << -1.0 << 189.5 << 1 << u"$189.50"_s;
    }
    void totalMostradoEsElGuardado()
    {
        QFETCH(double, pct);
        QFETCH(double, precio);
        QFETCH(int, cantidad);
        QFETCH(QString, total);
        EscenaCotizaciones s;
        // Replaces the catalogue of the scene with one product, and the levels with one or none,
        // before the page asks for them.
        s.e.servidor.responder(
            "GET", "/productos/12",
            Respuesta::json(Json::array({productoJson({u"p1"_s, u"Balata"_s, {}, {}, precio})})));
        s.e.servidor.responder(
            "GET", "/niveles_precio/12",
            Respuesta::json(pct < 0 ? Json::array()
                                    : Json::array({nivelJson(u"n1"_s, u"Mayoreo"_s, pct)})));
        // The server prices the quote: each unit at the list price less the level's
        // percentage, to the centavo.
        CotizacionesFalsas &guardadas = s.cotizaciones;
        s.e.servidor.responderCon(
            "POST", "/cotizaciones", [&guardadas, pct, precio](const Solicitud &pedido) {
                const bool conNivel = pedido.json->at("id_nivel").is_string();
                // Multiplying by 100 − pct already gives centavos: 89.5 × 92.5 = 8278.75, rounded
                // to 8279, which is 82.79. The price is derived from the id_nivel received, so a
                // request that lost its level would be saved at list price and fail the last
                // check.
                const double unitario =
                    conNivel ? std::round(precio * (100.0 - pct)) / 100.0 : precio;
                QList<LineaFalsa> lineas;
                for (const Json &d : pedido.json->at("detalles"))
                    lineas.append({u"d1"_s, u"Balata"_s, d.at("cantidad").get<qint64>(), unitario});
                const Json creada = cotizacionJson(u"q9"_s, u"abierta"_s, lineas);
                // Stored as well as returned, so that the reload lists it and the test can read
                // back its total.
                guardadas.agregar(creada);
                return Respuesta::json(creada, 201);
            });
        CotizacionesPage &pagina = s.abrir();
        EditorCotizacion *editor = pagina.editor();
        QCOMPARE(editor->chipsNivel().size(), pct < 0 ? 0 : 1);
        if (pct >= 0) {
            QVERIFY(editor->chipsNivel().constFirst()->isChecked());
            QCOMPARE(editor->pildoraNivel()->text(), u"Mayoreo"_s);
        }
        QCOMPARE(editor->pildoraNivel()->isVisibleTo(editor), pct >= 0);
        // Each call adds one unit, so the loop leaves a single line with the whole quantity.
        for (int i = 0; i < cantidad; ++i)
            editor->agregarAlCarrito(editor->productosFiltrados().constFirst());
        QCOMPARE(editor->textoTotal(), u"Total: "_s + total);

        editor->botonCrear()->click();
        QTRY_COMPARE(pagina.lineaExito(), std::optional(u"Cotización creada correctamente"_s));
        const Json enviado = *s.e.servidor.solicitudesA("/cotizaciones", "POST").constFirst().json;
        // With no levels configured the field is still sent, as null.
        QCOMPARE(enviado.at("id_nivel"), pct < 0 ? Json(nullptr) : Json("n1"));
        // Both totals go through currency formatting, so they are compared as the user would read
        // them, free of binary tails.
        QCOMPARE(formatearMoneda(s.cotizaciones.cotizacion(u"q9"_s)->at("total").get<double>()),
                 total);
    }

    // A refusal shows the server's text in the error line; the cart stays for another try.
    void crearRechazadoConservaElCarrito()
    {
        EscenaCotizaciones s;
        CotizacionesPage &pagina = s.abrir();
        EditorCotizacion *editor = pagina.editor();
        const Producto balata = editor->productosFiltrados().constFirst();
        editor->agregarAlCarrito(balata);
        editor->agregarAlCarrito(balata);
        // The text of a 422 is shown as it came; cargaFallidaConservaLaLista shows that a 500 gets
        // a general message instead.
        s.e.servidor.responder("POST", "/cotizaciones",
                               Respuesta::error(422, u"El cliente está bloqueado"_s));
        editor->botonCrear()->click();
        QTRY_COMPARE(pagina.lineaError(), std::optional(u"El cliente está bloqueado"_s));
        QTRY_VERIFY(editor->botonCrear()->isEnabled());
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones", "POST"), 1);
        QVERIFY(!pagina.lineaExito());
        QCOMPARE(editor->carrito().size(), 1);
        QCOMPARE(editor->carrito().constFirst().cantidad, 2);
        // Still the one GET from opening the page: a refused create does not reload the list.
        QCOMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 1);
    }

    void busquedaDelCatalogo()
    {
        EscenaCotizaciones s;
        CotizacionesPage &pagina = s.abrir();
        EditorCotizacion *editor = pagina.editor();
        // The results scroll inside the card: a search never changes the page's height.
        const auto altoEditor = [editor] {
            // Handling one round of events can post further layout requests, so a second round
            // runs before the height is read.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            return editor->height();
        };
        const int alto = altoEditor();
        editor->paginacion()->botonSiguiente()->click();
        editor->paginacion()->botonSiguiente()->click();
        // Pages count from 0, so two presses of "next" lead to 2.
        QCOMPARE(editor->paginaCatalogo(), 2);
        QCOMPARE(altoEditor(), alto);
        // Typed without the accent and in lower case, it still has to find "Bujía de iridio".
        QTest::keyClicks(editor->campoBusqueda(), u"bujia"_s);
        QCOMPARE(editor->paginaCatalogo(), 2); // nothing applied while typing
        // The search applies itself a moment after the last key and goes back to the first page.
        // Staying on page 2 would show nothing, since a single product is left.
        QTRY_COMPARE_WITH_TIMEOUT(editor->paginaCatalogo(), 0, 1000);
        QCOMPARE(editor->productosFiltrados().size(), 1);
        QCOMPARE(editor->productosFiltrados().constFirst().nombre, u"Bujía de iridio"_s);
        QCOMPARE(visible<QLabel>(editor->panelCatalogo(), u"visibles"_s)->text(), u"1 visibles"_s);
        // The rows were bound again: the one left adds the product it shows now.
        QPushButton *agregar = nullptr;
        // Rows are reused, and those without a product stay as hidden children, so only a visible
        // one may be pressed. Its button must add the product it now shows, not the one it was
        // first made for.
        for (QFrame *fila : editor->panelCatalogo()->findChildren<QFrame *>(u"filaProducto"_s))
            if (fila->isVisible())
                agregar = botonConTexto(fila, u"Agregar"_s);
        QVERIFY(agregar);
        agregar->click();
        QCOMPARE(editor->carrito().size(), 1);
        QCOMPARE(editor->carrito().constFirst().producto.nombre, u"Bujía de iridio"_s);
        QCOMPARE(altoEditor(), alto);
        editor->campoBusqueda()->setText(u"zzzz"_s);
        // Applies the text at once instead of waiting for the pause after typing.
        editor->buscarAhora();
        QVERIFY(visible<EmptyStateCard>(editor->panelCatalogo())->isVisible());
        QCOMPARE(altoEditor(), alto);
    }

    // The first line has 5 units with 2 already sold, so 3 are pending; the second is fully sold
    // and gets no row at all.
    void dialogoConvertirPendientes()
    {
        const Cotizacion cotizacion = Cotizacion::fromJson(cotizacionJson(
            u"q"_s, u"parcial"_s,
            {{u"d1"_s, u"Amortiguador"_s, 5, 120.5, 2}, {u"d2"_s, u"Rótula"_s, 1, 80, 1}},
            u"COT-7"_s));
        DialogoConvertir dialogo(cotizacion);
        QCOMPARE(dialogo.windowTitle(), u"Convertir COT-7 a venta"_s);
        QCOMPARE(dialogo.filas(), 1);
        QCOMPARE(dialogo.textoPendiente(0), u"Pendiente: 3 · $120.50 c/u"_s);
        // The quantity starts at everything pending, which is also its ceiling, so "+" is disabled
        // from the start.
        QCOMPARE(dialogo.cantidad(0), 3);
        QVERIFY(!dialogo.botonMas(0)->isEnabled());
        for (int i = 0; i < 3; ++i)
            dialogo.botonMenos(0)->click();
        QVERIFY(!dialogo.botonMenos(0)->isEnabled());
        dialogo.botonConvertir()->click();
        // Lowering everything to 0 still yields a result, an empty list. The page has to treat
        // that as nothing to convert, as convertirSinEnviar checks.
        QCOMPARE(dialogo.resultado()->size(), 0);
    }

    // Amounts are whole centavos: 32100 is 321.00. An empty tecleado keeps the prefilled amount,
    // and a recibidos of -1 stands for no received amount. Refused rows end before recibidos is
    // compared, so their 0 has no meaning.
    void cobro_data()
    {
        QTest::addColumn<qint64>("centavos");
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("tecleado");
        QTest::addColumn<bool>("acepta");
        QTest::addColumn<QString>("cambio");
        QTest::addColumn<qint64>("recibidos");
        QTest::newRow("prellenado") << qint64(32100) << u"efectivo"_s << QString() << true
                                    << QString() << qint64(32100);
        QTest::newRow("un centavo menos") << qint64(32100) << u"efectivo"_s << u"320,99"_s << false
                                          << QString() << qint64(0);
        // The comma works as a decimal sign: 500,5 is 50050 centavos, and 50050 − 32100 = 17950,
        // the $179.50 of change.
        QTest::newRow("con coma") << qint64(32100) << u"efectivo"_s << u"500,5"_s << true
                                  << u"Cambio: $179.50"_s << qint64(50050);
        QTest::newRow("ilegible") << qint64(32100) << u"efectivo"_s << u"abc"_s << false
                                  << QString() << qint64(0);
        // Paying by card hides the received amount, so the unreadable text in it must not block
        // the charge.
        QTest::newRow("tarjeta") << qint64(32100) << u"tarjeta"_s << u"abc"_s << true << QString()
                                 << qint64(-1);
    }
    void cobro()
    {
        QFETCH(qint64, centavos);
        QFETCH(QString, metodo);
        QFETCH(QString, tecleado);
        QFETCH(bool, acepta);
        QFETCH(QString, cambio);
        QFETCH(qint64, recibidos);
        QWidget ventana;
        ventana.resize(800, 600);
        ventana.show();
        auto *dialogo = new DialogoCobrar(centavos, &ventana);
        // open() returns at once and lets the test go on; exec() would stay inside the dialog
        // until it closed.
        dialogo->open();
        QCOMPARE(dialogo->campoRecibido()->texto(), u"321.00"_s);
        if (!tecleado.isEmpty()) {
            // Selecting first makes the typed text replace the prefilled 321.00 instead of being
            // added to it.
            dialogo->campoRecibido()->lineEdit()->selectAll();
            QTest::keyClicks(dialogo->campoRecibido()->lineEdit(), tecleado);
        }
        QComboBox *combo = dialogo->campoMetodo()->combo();
        const int indice = metodo == u"efectivo" ? 0 : metodo == u"tarjeta" ? 1 : 2;
        combo->setCurrentIndex(indice);
        // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(),
        // so the test emits it itself.
        emit combo->activated(indice);
        QCOMPARE(dialogo->campoRecibido()->isVisible(), metodo == u"efectivo");
        QCOMPARE(dialogo->etiquetaCambio()->isVisible() ? dialogo->etiquetaCambio()->text() : QString(),
                 cambio);
        // Escape must not close the dialog and lose the payment.
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QVERIFY(dialogo->isVisible());
        dialogo->botonCobrar()->click();
        QCOMPARE(dialogo->isVisible(), !acepta);
        if (!acepta) {
            // An amount that cannot be read gets the same message as one that is too low, and the
            // dialog stays open in both cases.
            QCOMPARE(textoBarra(dialogo), u"El monto recibido no puede ser menor al total"_s);
            return;
        }
        QCOMPARE(dialogo->resultado()->metodoPago, metodo);
        QCOMPARE(dialogo->resultado()->centavosRecibidos.value_or(-1), recibidos);
    }

    // Follows a whole sale: the card's button opens the quantities, accepting them opens the
    // payment, and accepting that sends a single request and reloads the list.
    void convertirAVenta()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionDosLineas());
        CotizacionesPage &pagina = s.abrir();
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        auto *cantidades = dialogoCotizacion<DialogoConvertir>(&pagina);
        QVERIFY(cantidades);
        cantidades->botonConvertir()->click();
        auto *cobro = dialogoCotizacion<DialogoCobrar>(&pagina);
        QVERIFY(cobro);
        QCOMPARE(cobro->campoRecibido()->texto(), u"321.00"_s);
        cobro->botonCobrar()->click();
        QTRY_COMPARE(pagina.lineaExito(), std::optional(u"Cotización convertida en venta"_s));
        QVERIFY(s.listaCargada());
        const Solicitud enviada =
            s.e.servidor.solicitudesA("/cotizaciones/q1/convertir", "POST").constFirst();
        // Lines travel by their own id and not by product, and the dialog's centavos have become
        // pesos: 32100 is sent as 321.0.
        QCOMPARE(QString::fromUtf8(enviada.cuerpo),
                 uR"({"items":[{"id_detalle_cot":"d1","cantidad":2},{"id_detalle_cot":"d2","cantidad":1}],"pagos":[{"metodo_pago":"efectivo","monto":321.0,"monto_recibido":321.0}]})"_s);
        // The new state comes from the reload: the fake server has marked the quote as sold, and
        // printing is all that is left to do.
        QCOMPARE(s.tarjeta(u"q1"_s)->textoEstado(), u"Vendida"_s);
        QCOMPARE(s.tarjeta(u"q1"_s)->acciones(), QStringList{u"Imprimir"_s});
    }

    // 3 × 0.92 is a hair above 2.76 in binary: the prefilled 2.76 is taken and 2.76 is sent.
    void convertirMontoAlCentavo()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(
            cotizacionJson(u"q1"_s, u"abierta"_s, {{u"d1"_s, u"Arandela"_s, 3, 0.92}}));
        CotizacionesPage &pagina = s.abrir();
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        dialogoCotizacion<DialogoConvertir>(&pagina)->botonConvertir()->click();
        auto *cobro = dialogoCotizacion<DialogoCobrar>(&pagina);
        QCOMPARE(cobro->campoRecibido()->texto(), u"2.76"_s);
        cobro->botonCobrar()->click();
        QTRY_COMPARE(s.e.servidor.cuenta("/cotizaciones/q1/convertir", "POST"), 1);
        const Solicitud enviada =
            s.e.servidor.solicitudesA("/cotizaciones/q1/convertir", "POST").constFirst();
        // Looks at the raw bytes, because a parsed comparison could hide a tail:
        // 2.7600000000000002 would not match this text.
        QVERIFY2(enviada.cuerpo.contains(R"("monto":2.76,"monto_recibido":2.76)"), enviada.cuerpo.constData());
        QVERIFY(s.listaCargada());
    }

    // Every line lowered to 0, or the payment cancelled: nothing is sent and the card is free.
    void convertirSinEnviar()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionDosLineas());
        CotizacionesPage &pagina = s.abrir();
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        auto *cantidades = dialogoCotizacion<DialogoConvertir>(&pagina);
        // Takes the first line from 2 to 0 and the second from 1 to 0. Accepting that must end the
        // conversion without opening the payment or sending a request.
        cantidades->botonMenos(0)->click();
        cantidades->botonMenos(0)->click();
        cantidades->botonMenos(1)->click();
        cantidades->botonConvertir()->click();
        QTRY_VERIFY(s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->isEnabled());
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        dialogoCotizacion<DialogoConvertir>(&pagina)->botonConvertir()->click();
        auto *cobro = dialogoCotizacion<DialogoCobrar>(&pagina);
        cobro->reject();
        // The button becoming usable again marks the end of the cancelled attempt, so the request
        // count is read after that.
        QTRY_VERIFY(s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->isEnabled());
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones/q1/convertir", "POST"), 0);
        QVERIFY(!pagina.lineaExito());
    }

    // While a conversion and the reload after it run, the card sends nothing more.
    void convertirBloqueaLaTarjeta()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionDosLineas());
        CotizacionesPage &pagina = s.abrir();
        // The half second keeps the conversion under way while the buttons are inspected.
        const QList<Respuesta> lenta = {
            Respuesta::json(Json{{"cotizacion", cotizacionDosLineas(u"vendida"_s)}}).conDemora(500ms)};
        s.e.servidor.encolar("POST", "/cotizaciones/q1/convertir", lenta);
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        dialogoCotizacion<DialogoConvertir>(&pagina)->botonConvertir()->click();
        dialogoCotizacion<DialogoCobrar>(&pagina)->botonCobrar()->click();
        // The request must have reached the server before the buttons are checked, so that they
        // are checked during the conversion and not ahead of it.
        QTRY_COMPARE(s.e.servidor.cuenta("/cotizaciones/q1/convertir", "POST"), 1);
        for (const QString &accion : s.tarjeta(u"q1"_s)->acciones())
            QVERIFY2(!s.tarjeta(u"q1"_s)->boton(accion)->isEnabled(), qPrintable(accion));
        // A second press changes nothing while it runs.
        QMetaObject::invokeMethod(s.tarjeta(u"q1"_s), &CotizacionCard::convertir);
        QVERIFY(!pagina.findChild<DialogoConvertir *>() ||
                !pagina.findChild<DialogoConvertir *>()->isVisible());
        QTRY_COMPARE(pagina.lineaExito(), std::optional(u"Cotización convertida en venta"_s));
        QVERIFY(s.listaCargada());
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones/q1/convertir", "POST"), 1);
        // The reload showed the server's state ("abierta" here: the queued answer stored nothing).
        QVERIFY(s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->isEnabled());
    }

    // The server took the conversion but its answer cannot be read: done, reported, reloaded.
    void convertirRespuestaIlegible()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionDosLineas());
        CotizacionesPage &pagina = s.abrir();
        // "ok" is not JSON, yet the status says the sale was made. Showing an error here would
        // invite the user to convert the same quote again.
        s.e.servidor.encolar("POST", "/cotizaciones/q1/convertir", Respuesta::cruda("ok"));
        s.tarjeta(u"q1"_s)->boton(u"Convertir a venta"_s)->click();
        dialogoCotizacion<DialogoConvertir>(&pagina)->botonConvertir()->click();
        dialogoCotizacion<DialogoCobrar>(&pagina)->botonCobrar()->click();
        QTRY_COMPARE(pagina.lineaExito(), std::optional(u"Cotización convertida en venta"_s));
        QVERIFY(!pagina.lineaError());
        QTRY_COMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 2);
        // The unreadable answer is reported to the server just once, while the user sees the
        // ordinary success line.
        QTRY_COMPARE(s.e.servidor.cuenta("/errores/reportar-cliente", "POST"), 1);
        QVERIFY(s.e.servidor.esperarRespuestas("/errores/reportar-cliente", 1));
        QVERIFY(esperarCalma()); // room for a second report, which must not come
        QCOMPARE(s.e.servidor.cuenta("/errores/reportar-cliente", "POST"), 1);
    }

    void cambiosDeEstado()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s, {}, u"COT-1"_s));
        s.cotizaciones.agregar(cotizacionJson(u"q2"_s, u"apartada"_s, {}, u"COT-2"_s));
        CotizacionesPage &pagina = s.abrir();
        s.tarjeta(u"q1"_s)->boton(u"Apartar"_s)->click();
        // Opening made one GET and the reload after the change makes the second. It is awaited
        // first because listaCargada() would return at once if the reload had not begun.
        QTRY_COMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 2);
        QVERIFY(s.listaCargada());
        QCOMPARE(s.tarjeta(u"q1"_s)->textoEstado(), u"Apartada"_s);
        // Holding a quote is done without a question and without a success line; the card itself
        // shows the change.
        QVERIFY(!pagina.lineaExito());

        // "Cerrar" does nothing; the red button cancels.
        s.tarjeta(u"q2"_s)->boton(u"Cancelar"_s)->click();
        auto *confirmacion = dialogoCotizacion<QDialog>(&pagina);
        QCOMPARE(confirmacion->findChild<QLabel *>(u"texto"_s)->text(),
                 u"¿Seguro que deseas cancelar la cotización COT-2? Esto no se puede deshacer."_s);
        confirmacion->reject();
        QVERIFY(esperarCalma()); // a dismissed question sends nothing
        QCOMPARE(s.e.servidor.cuenta("/cotizaciones/q2/cancelar", "POST"), 0);
        s.tarjeta(u"q2"_s)->boton(u"Cancelar"_s)->click();
        dialogoCotizacion<QDialog>(&pagina)->findChild<QPushButton *>(u"confirmar"_s)->click();
        QTRY_COMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 3);
        QVERIFY(s.listaCargada());
        // Checks the server and the card separately, so a card that changed without the server
        // having cancelled would be caught.
        QCOMPARE(estadoGuardado(s.cotizaciones, u"q2"_s), u"cancelada"_s);
        QCOMPARE(s.tarjeta(u"q2"_s)->textoEstado(), u"Cancelada"_s);

        s.e.servidor.encolar("POST", "/cotizaciones/q1/reabrir", Respuesta::error(422, u"Ya vendida"_s));
        s.tarjeta(u"q1"_s)->boton(u"Reabrir"_s)->click();
        QTRY_COMPARE(pagina.lineaError(), std::optional(u"Ya vendida"_s));
        // The count stays at 3: a refused change shows the server's text, does not reload and
        // leaves the button usable for another try.
        QCOMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 3);
        QVERIFY(s.tarjeta(u"q1"_s)->boton(u"Reabrir"_s)->isEnabled());
    }

    void cargaFallidaConservaLaLista()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s));
        CotizacionesPage &pagina = s.abrir();
        // The "boom" of the 500 must not reach the user, who gets the general message about the
        // server.
        s.e.servidor.encolar("GET", kRutaCotizaciones, Respuesta::error(500, u"boom"_s));
        s.chip(u"Apartada"_s)->click();
        QVERIFY(s.listaCargada());
        QCOMPARE(pagina.lineaError(),
                 std::optional(u"El servidor no está disponible en este momento. Intenta más tarde."_s));
        // The list still shows the open quote although the "Apartada" chip is now checked: a
        // failed load changes neither the list nor the filter just chosen.
        QCOMPARE(pagina.cotizaciones().size(), 1);
        QVERIFY(s.chip(u"Apartada"_s)->isChecked());
        // A later good load replaces the list and leaves the error line.
        s.chip(u"Todas"_s)->click();
        QVERIFY(s.listaCargada());
        QVERIFY(pagina.lineaError());
        // F5 clears it through the products load.
        QTest::keyClick(&pagina, Qt::Key_F5);
        QVERIFY(s.e.esperarCarga(pagina));
        QVERIFY(!pagina.lineaError());
    }

    void imprimir()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionJson(u"q1"_s, u"abierta"_s,
                                              {{u"d1"_s, u"Amortiguador"_s, 2, 120.5}}, u"COT-0042"_s,
                                              u"c1"_s));
        // The company data for the printed sheet is not part of the scene, so it has to be
        // registered before the print button is pressed.
        s.e.servidor.responder("GET", "/impresion/empresa/12",
                               Respuesta::json(Json{{"nombre", "Refaccionaria El Pistón"}}));
        auto grabador = DialogoImpresionGrabador::instalar();
        CotizacionesPage &pagina = s.abrir();
        s.tarjeta(u"q1"_s)->boton(u"Imprimir"_s)->click();
        QTRY_COMPARE(grabador->trabajos.size(), 1);
        // The text is read back out of the PDF handed to the dialog, so the checks cover what
        // would be on paper and not only the data behind it.
        const QString texto = textoPdf(grabador->trabajos.constFirst().pdf);
        for (const QString &parte : {u"COTIZACIÓN"_s, u"COT-0042"_s, u"Lupita Ortega"_s,
                                     u"no representa una factura"_s})
            QVERIFY2(texto.contains(parte), qPrintable(parte));
        QVERIFY(!pagina.lineaError());

        // The recorder now answers as if the user had closed the dialog, and that shows up as a
        // line of text on the page.
        grabador->respuesta = false;
        s.tarjeta(u"q1"_s)->boton(u"Imprimir"_s)->click();
        QTRY_COMPARE(pagina.lineaError(), std::optional(u"Se canceló la impresión"_s));
        // cleanup() of this class resets the clock alone, so the test removes the recorder itself.
        DialogoImpresion::establecer({});
    }

    // Closed while its requests run: nothing crashes and nothing more is sent.
    void cerrarAMitad()
    {
        EscenaCotizaciones s;
        s.cotizaciones.agregar(cotizacionDosLineas());
        s.abrir();
        // Both answers are held for 300 ms so that they arrive after the page has been destroyed.
        s.e.servidor.encolar("POST", "/cotizaciones/q1/apartar",
                             Respuesta::json(cotizacionDosLineas(u"apartada"_s)).conDemora(300ms));
        s.e.servidor.encolar("GET", kRutaCotizaciones, Respuesta::json(Json::array()).conDemora(300ms));
        s.tarjeta(u"q1"_s)->boton(u"Apartar"_s)->click();
        QTest::keyClick(s.pagina.get(), Qt::Key_F5);
        s.pagina.reset();
        // Waits for the late answers on every route; ending earlier would not give them the chance
        // to touch the deleted page.
        QVERIFY(esperarQueLleguenTodas(s.e.servidor, Ruta::prefijo("/"))); // to the gone page
        // One GET from opening and one from F5. A third would mean that the answer to "Apartar"
        // still set off a reload after the page was gone.
        QCOMPARE(s.e.servidor.cuenta(kRutaCotizaciones, "GET"), 2);
    }
};

TOVARAL_PRUEBA(TstCotizacionesPage)
#include "tst_cotizaciones_page.moc"
