// A form whose content changed while its last write is in doubt sends another write: no question
// about the first, whose doubt stays in the session, so the first typed again asks (the new
// delivery, purchase, quote and warranty claim forms).
#include "catalogo_prueba.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/utils/fechas.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/guardia_reenvio.h"
#include "cotizaciones_falsas.h"
#include "dudas_de_sesion.h"
#include "entorno_pagina.h"
#include "esperas.h"
#include "garantias/garantias_prueba.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "pages/garantias/nuevo_rma_view.h"
#include "pages/garantias/rma_tab.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// One form on its page: `llenar(false)` types write A, `llenar(true)` write B; a form its page
// builds anew is opened again first.
struct FormaEnDuda
{
    // The tests hold each form through a pointer to this base, so the destructor must be virtual
    // for the page and the server of the derived form to be destroyed.
    virtual ~FormaEnDuda() = default;
    virtual ServidorFalso &servidor() = 0;
    virtual QWidget *pagina() = 0;
    // Comes before the other calls: it sets the server's replies and builds the page that they
    // use.
    virtual bool abrir() = 0;
    // Returns false when the form could not be brought to the wanted content. It can be called
    // again on a form already filled or just emptied, so each version adds only what is lacking.
    virtual bool llenar(bool otra) = 0;
    // The button and the guard are asked for at each use and not kept, because a page may build
    // its form anew after a success.
    virtual QPushButton *boton() = 0;
    virtual GuardiaReenvio *guardia() = 0;
    // Counts the POST requests that reached the server, including those whose answer was withheld:
    // A in doubt followed by B gives 2.
    virtual int escrituras() = 0;
    // Another PC registers the same as write A, after this page loaded its list and before A
    // leaves: the server's list shows it from now on.
    virtual void otraPcRegistraA() = 0;
};

// Writes A and B differ only in the sale, S1 or S2. The server is declared before the page and so
// outlives it, and the view is held by a QPointer because the page may destroy it after a
// creation.
struct FormaEntrega : FormaEnDuda
{
    EntornoPagina e;
    std::unique_ptr<EntregasPage> p;
    QPointer<NuevaEntregaView> v;

    // A completed sale of 5 units at 10, which gives the subtotal and the total of 50; both sales
    // are equal but for their id and folio.
    static Json venta(const char *id)
    {
        const Json detalle{{"id_detalle", "d1"},          {"id_producto", "p"},
                           {"nombre_producto", "Balata"}, {"cantidad", 5},
                           {"precio_unitario", 10},       {"subtotal", 50}};
        return Json{{"id_venta", id},
                    {"folio_display", std::string("V-") + id},
                    {"total", 50},
                    {"estado", "completada"},
                    {"fecha_venta", "2024-05-01T16:30:00Z"},
                    {"detalles", Json::array({detalle})}};
    }
    ServidorFalso &servidor() override { return e.servidor; }
    QWidget *pagina() override { return p.get(); }
    bool abrir() override
    {
        e.servidor.responder("GET", "/entregas/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/entregas/repartidores/12", Respuesta::json(Json::array()));
        e.servidor.responder(
            "GET", "/entregas/resumen/12",
            Respuesta::json(Json{{"por_surtir", 0}, {"en_camino", 0}, {"entregadas_hoy", 0}}));
        e.servidor.responder("GET", "/entregas/12/cobros-pendientes",
                             Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/ventas/12",
                             Respuesta::json(Json::array({venta("S1"), venta("S2")})));
        // The reply describes S2 because B is the write that gets its answer; the answer to A is
        // withheld in these tests.
        const Json nueva{{"id_entrega", "D9"},     {"id_venta", "S2"},
                         {"estado", "por_surtir"}, {"direccion_entrega", "Calle 1"},
                         {"total_venta", 50},      {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
        e.servidor.responder("POST", "/entregas", Respuesta::json(nueva, 201));
        p = std::make_unique<EntregasPage>(u"12"_s);
        p->resize(1280, 800);
        p->show();
        // The initial load has to end here, since a list changed later by otraPcRegistraA must be
        // news to the page.
        return QTest::qWaitFor([this] { return !p->cargando(); }, 20000);
    }
    bool llenar(bool otra) override
    {
        // After a creation the board shows and the form goes: it is built anew.
        if (!p->nuevaEntrega())
            p->pestanas()->mostrarPestana(1);
        // The view is read again on each try, as it may not exist yet, and its sales must have
        // arrived before one can be picked. This is also where the view pointer is set, so boton()
        // and guardia() need a successful llenar first.
        if (!QTest::qWaitFor([this] { return (v = p->nuevaEntrega()) && !v->cargandoVentas(); },
                             10000))
            return false;
        const QString buscada = otra ? u"S2"_s : u"S1"_s;
        for (const VentaLookup &venta : v->ventas())
            if (venta.idVenta == buscada)
                v->elegirVenta(venta);
        // The address is the same for both writes, which leaves the sale as their one difference.
        v->direccion()->establecerTexto(u"Calle 1"_s);
        return true;
    }
    QPushButton *boton() override { return v->botonCrear(); }
    GuardiaReenvio *guardia() override { return v->guardia(); }
    int escrituras() override { return e.servidor.cuenta("/entregas", "POST"); }
    void otraPcRegistraA() override
    {
        // Same sale and same address as A under another id, so the content alone cannot tell this
        // record from A's own.
        const Json otra{{"id_entrega", "D5"},     {"id_venta", "S1"},
                        {"estado", "por_surtir"}, {"direccion_entrega", "Calle 1"},
                        {"total_venta", 50},      {"fecha_asignacion", "2024-05-01T16:30:00Z"}};
        e.servidor.responder("GET", "/entregas/12", Respuesta::json(Json::array({otra})));
    }
};

// Writes A and B differ only in the reference, FAC-77 or FAC-78; the product and the supplier stay
// the same.
struct FormaCompra : FormaEnDuda
{
    EntornoPagina e;
    std::unique_ptr<ComprasPage> p;

    ServidorFalso &servidor() override { return e.servidor; }
    QWidget *pagina() override { return p.get(); }
    bool abrir() override
    {
        e.servidor.responder(
            "GET", "/productos/e1",
            Respuesta::json(Json::array({productoCompra(u"p1"_s, u"Balata"_s, 12, 10, 20),
                                         productoCompra(u"p2"_s, u"Filtro"_s, 3, 8, 15)})));
        e.servidor.responder("GET", "/proveedores/e1",
                             Respuesta::json(Json::array({Json{
                                 {"id_proveedor", "pr1"}, {"nombre", "Refacciones del Norte"}}})));
        e.servidor.responder("GET", "/compras/e1", Respuesta::json(Json::array()));
        const Json registrada =
            compraJson(u"c9"_s, u"recibida"_s,
                       Json::array({detalleCompraJson(u"x1"_s, u"p1"_s, u"Balata"_s, 1, 10)}));
        e.servidor.responder("POST", "/compras", Respuesta::json(registrada, 201));
        p = std::make_unique<ComprasPage>(u"e1"_s);
        return abrirPagina(*p);
    }
    bool llenar(bool otra) override
    {
        // The product is tapped only on an empty purchase. B keeps the line that A left, and after
        // B's success has emptied the form the same call puts it back.
        if (p->nueva()->lineas().isEmpty() && !tocarProducto(*p, u"p1"_s))
            return false;
        elegir(p->nueva()->proveedor(), 1);
        teclear(p->nueva()->campoReferencia(), otra ? u"FAC-78"_s : u"FAC-77"_s);
        // Exactly one line is required, because a second one would make the content differ by more
        // than its reference.
        return p->nueva()->lineas().size() == 1;
    }
    QPushButton *boton() override { return p->nueva()->botonRegistrar(); }
    GuardiaReenvio *guardia() override { return p->guardiaCompra(); }
    int escrituras() override { return e.servidor.cuenta("/compras", "POST"); }
    // Registered a minute before A leaves.
    void otraPcRegistraA() override
    {
        // One unit of p1 at 10, as the form sends it. The date is taken from the clock and not
        // fixed, so the record is recent whenever the test runs.
        Json otra = compraJson(
            u"c5"_s, u"recibida"_s,
            Json::array({detalleCompraJson(u"x5"_s, u"p1"_s, u"Balata"_s, 1, 10)}),
            QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate).toStdString());
        // The reference is what makes this record equal to A; without it the reload would show a
        // purchase that is plainly another one.
        otra["referencia"] = "FAC-77";
        e.servidor.responder("GET", "/compras/e1", Respuesta::json(Json::array({otra})));
    }
};

// Here B is A with one line more, so going from A to B needs no clearing, while going back to A
// needs the cart that B's success leaves empty.
struct FormaCotizacion : FormaEnDuda
{
    EntornoPagina e;
    std::unique_ptr<CotizacionesPage> p;

    ServidorFalso &servidor() override { return e.servidor; }
    QWidget *pagina() override { return p.get(); }
    bool abrir() override
    {
        e.servidor.responder(
            "GET", "/clientes/12",
            Respuesta::json(Json::array({clienteJson(u"c1"_s, u"Lupita Ortega"_s)})));
        e.servidor.responder(
            "GET", "/productos/12",
            Respuesta::json(Json::array({productoJson({u"p1"_s, u"Balata delantera"_s}),
                                         productoJson({u"p2"_s, u"Bujía de iridio"_s})})));
        e.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/cotizaciones/12", Respuesta::json(Json::array()));
        // The reply carries the id q9 and the folio COT-0009, apart from the q5 and COT-0005 of
        // the other PC's quote.
        const Json nueva = cotizacionJson(u"q9"_s, u"abierta"_s,
                                          {{u"d9"_s, u"Bujía de iridio"_s, 1, 100}}, u"COT-0009"_s);
        e.servidor.responder("POST", "/cotizaciones", Respuesta::json(nueva, 201));
        p = std::make_unique<CotizacionesPage>(u"12"_s, u"Refaccionaria El Pistón"_s);
        p->resize(1280, 900);
        p->show();
        // The products must have loaded before llenar runs, since it picks them from the editor's
        // list.
        return e.esperarCarga(*p);
    }
    // A: two brake pads; B: a spark plug more.
    bool llenar(bool otra) override
    {
        EditorCotizacion *editor = p->editor();
        // A is typed on an empty cart; B adds a line to what is there.
        if (!editor->carrito().isEmpty() && !otra)
            return false;
        const QList<Producto> productos = editor->productosFiltrados();
        // Checked before the indexed reads below, as QList::at requires an index within the list.
        if (productos.size() < 2)
            return false;
        if (!otra) {
            // Adding the same product twice stands for two units of it, the quantity that the
            // other PC's quote carries in its single line.
            editor->agregarAlCarrito(productos.at(0));
            editor->agregarAlCarrito(productos.at(0));
        } else {
            editor->agregarAlCarrito(productos.at(1));
        }
        return true;
    }
    QPushButton *boton() override { return p->editor()->botonCrear(); }
    GuardiaReenvio *guardia() override { return p->guardiaCreacion(); }
    int escrituras() override { return e.servidor.cuenta("/cotizaciones", "POST"); }
    void otraPcRegistraA() override
    {
        // Two units of the same product as in A, under its own id and folio.
        Json otra = cotizacionJson(u"q5"_s, u"abierta"_s,
                                   {{u"d5"_s, u"Balata delantera"_s, 2, 100}}, u"COT-0005"_s);
        // The date is moved to a minute ago so that the quote falls after the page's load in any
        // run, close to the moment A is sent.
        otra["fecha_cotizacion"] =
            QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate).toStdString();
        e.servidor.responder("GET", "/cotizaciones/12", Respuesta::json(Json::array({otra})));
    }
};

// The server lives inside the page fixture, so servidor() has nothing to refer to until abrir()
// has built it.
struct FormaRma : FormaEnDuda
{
    std::unique_ptr<PaginaGarantias> p;
    QPointer<NuevoRmaView> f;

    ServidorFalso &servidor() override { return p->e.servidor; }
    QWidget *pagina() override { return p->pagina.get(); }
    bool abrir() override
    {
        p = std::make_unique<PaginaGarantias>();
        Json nueva = rmaJson(u"R9"_s);
        // The claim in the reply names C1, the product that the other PC's claim also carries.
        nueva["id_producto"] = "C1";
        servidor().responder("POST", "/rma", Respuesta::json(nueva, 201));
        return p->abrirRma();
    }
    // A: four units; B: five.
    bool llenar(bool otra) override
    {
        // After a registration the form may be gone; showing its tab builds it again, and the
        // pointer is read anew because the old one is null by then.
        if (!p->formulario())
            p->tab()->subPestanas()->mostrarPestana(0);
        f = p->formulario();
        if (!f)
            return false;
        // The search runs only when no product is chosen, so going from A to B on the same form
        // changes the quantity and nothing else.
        if (!f->productoElegido()) {
            teclear(f->busqueda(), u"balata"_s);
            f->elegirCoincidencia(0);
        }
        f->campoCantidad()->establecerTexto(otra ? u"5"_s : u"4"_s);
        f->campoMotivo()->establecerTexto(u"Ruido"_s);
        return f->productoElegido().has_value();
    }
    QPushButton *boton() override { return f->botonRegistrar(); }
    GuardiaReenvio *guardia() override { return f->guardia(); }
    int escrituras() override { return servidor().cuenta("/rma", "POST"); }
    void otraPcRegistraA() override
    {
        Json otra = rmaJson(u"R5"_s);
        // The form is filled without choosing a customer, so a claim equal to A must have none
        // either.
        otra["id_cliente"] = nullptr;
        otra["id_producto"] = "C1";
        otra["cantidad"] = 4;
        // The new claim is appended to three others, so the reload has to find the similar one
        // among records that do not match.
        Json lista = rmasJson(3);
        lista.push_back(otra);
        servidor().responder("GET", "/rma/E1", Respuesta::json(lista));
    }
};

// The last return has no name test of its own: "garantía" reaches it by elimination, and so would
// a misspelt name, which would then run the warranty form under another label.
std::unique_ptr<FormaEnDuda> formaEnDuda(const QString &nombre)
{
    if (nombre == u"entrega")
        return std::make_unique<FormaEntrega>();
    if (nombre == u"compra")
        return std::make_unique<FormaCompra>();
    if (nombre == u"cotización")
        return std::make_unique<FormaCotizacion>();
    return std::make_unique<FormaRma>();
}

// The question over `raiz` if one opens before `listo` holds.
QDialog *preguntaDeForma(QWidget *raiz, const std::function<bool()> &listo = {})
{
    // The wait's own result is dropped because the pointer tells the outcome: set when a visible
    // question was found, null when the condition held first or the time ran out.
    QDialog *hallada = nullptr;
    (void)QTest::qWaitFor([&] {
        // The question is looked for before the condition is tested, so if both are true in the
        // same round the question is the one reported.
        hallada = raiz->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
        if (hallada && hallada->isVisible())
            return true;
        // A dialog that exists but is hidden is no question; without this reset it would be
        // returned once the wait ends.
        hallada = nullptr;
        // An empty condition is tested before the call, since calling an empty std::function
        // throws.
        return listo && listo();
    });
    return hallada;
}

} // namespace

class TstDudaPorEscritura : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A fixed zone keeps the dates from depending on the machine that runs the tests.
        establecerZonaHorariaActiva(u"America/Mexico_City"_s);
        // With an hour between looks, a later look of the guard does not come in the middle of a
        // test and settle the doubt that the test is about to check.
        GuardiaReenvio::fijarEsperaOtraMirada(std::chrono::hours(1));
    }

    void contenidoCambiadoEnDuda_data()
    {
        QTest::addColumn<QString>("forma");
        // The names hold accents, so they are decoded as UTF-8 and must match the literals
        // compared in formaEnDuda.
        for (const char *forma : {"entrega", "compra", "cotización", "garantía"})
            QTest::newRow(forma) << QString::fromUtf8(forma);
    }
    void contenidoCambiadoEnDuda()
    {
        QFETCH(QString, forma);
        std::unique_ptr<FormaEnDuda> f = formaEnDuda(forma);
        QVERIFY(f->abrir());
        sesionDeDudas(f->pagina());
        QVERIFY(f->llenar(false));

        // A gets no answer and the reload does not show it.
        QSignalSpy revisada(f->guardia(), &GuardiaReenvio::revisada);
        // The server takes A but holds back its effect, so the reload that follows the lost answer
        // has nothing to show.
        f->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        f->boton()->click();
        // The signal marks the end of the reload and its verdict; restoring normal delivery before
        // it could change what happens to A.
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        f->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY(f->guardia()->dudosa());
        // The guard may refuse presses for a while after its verdict, and a press made then would
        // be lost and the wait below would end with nothing sent.
        QTRY_VERIFY(f->guardia()->admiteClic() && f->boton()->isEnabled());

        // B goes as a write of its own.
        QVERIFY(f->llenar(true));
        f->boton()->click();
        // The wait ends as soon as either thing happens: a second POST, which is the wanted
        // result, or a question, which fails the next check.
        QDialog *duda = preguntaDeForma(f->pagina(), [&f] { return f->escrituras() == 2; });
        QVERIFY2(!duda, "preguntó por la escritura anterior");
        QVERIFY(esperarCalma());
        // Counted again after things settle: one for A and one for B, with no repeat sent late.
        QCOMPARE(f->escrituras(), 2);

        // A typed again: its doubt outlived B's success.
        QVERIFY(f->llenar(false));
        // The guard and the button are asked for again because B's success may have replaced the
        // form, and with it the guard that the first spy watched.
        QTRY_VERIFY(f->guardia()->admiteClic() && f->boton()->isEnabled());
        f->boton()->click();
        // A third POST ends the wait early, so a form that sends without asking fails at once
        // instead of after the full timeout.
        duda = preguntaDeForma(f->pagina(), [&f] { return f->escrituras() == 3; });
        QVERIFY2(duda, "A salió sin preguntar");
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // Cancelling sends nothing, so the count stays at A plus B.
        QCOMPARE(f->escrituras(), 2);
    }

    // The same as A registered by another PC between the list's load and A's send, which never
    // lands: the reload's record may not be A's, so no "Sí se guardó", and A again asks.
    void registroAjenoNoPrueba_data() { contenidoCambiadoEnDuda_data(); }
    void registroAjenoNoPrueba()
    {
        QFETCH(QString, forma);
        std::unique_ptr<FormaEnDuda> f = formaEnDuda(forma);
        QVERIFY(f->abrir());
        sesionDeDudas(f->pagina());
        QVERIFY(f->llenar(false));
        // The server's list changes after the page has read it, so the page meets the foreign
        // record for the first time in the reload that follows A.
        f->otraPcRegistraA();

        QSignalSpy revisada(f->guardia(), &GuardiaReenvio::revisada);
        QSignalSpy guardada(f->guardia(), &GuardiaReenvio::guardada);
        QSignalSpy avisos(f->guardia(), &GuardiaReenvio::avisoCambiado);
        // The held write is not let through anywhere in this test, so the one record equal to A in
        // the server's list is the other PC's.
        f->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        f->boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        f->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(guardada.count(), 0);
        // The notice can change more than once, while reloading and after it; the last one is the
        // verdict.
        const QString aviso = avisos.constLast().at(0).toString();
        QVERIFY2(aviso.startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso));
        // The last line of the notice mentions the similar record, while its opening still says
        // that the result is unknown.
        QVERIFY2(aviso.endsWith(u'\n' + GuardiaReenvio::textoParecida()), qPrintable(aviso));
        QVERIFY(f->guardia()->dudosa());

        QTRY_VERIFY(f->guardia()->admiteClic() && f->boton()->isEnabled());
        f->boton()->click();
        QDialog *duda = preguntaDeForma(f->pagina(), [&f] { return f->escrituras() == 2; });
        QVERIFY2(duda, "salió otra vez sin preguntar");
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // Only the first POST of A was made: the second press ended in the cancelled question.
        QCOMPARE(f->escrituras(), 1);
    }
};

TOVARAL_PRUEBA(TstDudaPorEscritura)
#include "tst_duda_por_escritura.moc"
