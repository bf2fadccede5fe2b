// The new-delivery tab against the fake server: the recent sales, the form's checks, the body it
// sends, and what success and failure leave behind.
#include "core/utils/colores.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/pestanas_frescas.h"
#include "entregas_prueba.h"
#include "esperas.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Builds a sale as the server lists it. With no `cliente` the key "nombre_cliente" is left out
// altogether rather than sent as null or empty. Line ids are the sale's id plus an index, so V1
// with three lines holds V10, V11 and V12. Each line has 5 units, which keeps the number of lines
// (3) apart from the number of units (15) in what the list shows.
Json venta(const char *id, const char *folio, std::optional<const char *> cliente, int lineas)
{
    Json detalles = Json::array();
    for (int i = 0; i < lineas; ++i)
        detalles.push_back(Json{{"id_detalle", std::string(id) + std::to_string(i)},
                                {"id_producto", "p"},
                                {"nombre_producto", "Balata"},
                                {"cantidad", 5},
                                {"precio_unitario", 10},
                                {"subtotal", 50}});
    Json v{{"id_venta", id}, {"folio_display", folio}, {"total", 150.5},
           {"estado", "completada"}, {"fecha_venta", "2024-05-01T16:30:00Z"},
           {"detalles", detalles}};
    if (cliente)
        v["nombre_cliente"] = *cliente;
    return v;
}

// Puts an already built page on its new-delivery tab with the sales loaded, ready to be filled in.
// It keeps a reference to the page fixture and a plain pointer to the page's own view, so the
// PaginaEntregas must be declared first and outlive it. The default sales cover both cases of the
// title: V1 without a customer and V2 with one.
struct Formulario
{
    explicit Formulario(PaginaEntregas &p,
                        const Json &ventas = Json::array({venta("V1", "V-101", std::nullopt, 3),
                                                          venta("V2", "V-102", "Taller Ruiz", 1)}))
        : p(p)
    {
        // Scripted before the page opens, so the answer is in place whenever the view asks for its
        // sales.
        p.e.servidor.responder("GET", "/ventas/12", Respuesta::json(ventas));
        p.abrir();
        p.pagina->pestanas()->mostrarPestana(1);
        v = p.pagina->nuevaEntrega();
        QVERIFY(v);
        // `elegir` searches the loaded sales, so nothing may go on until they have arrived.
        QVERIFY(QTest::qWaitFor([this] { return !v->cargandoVentas(); }, 10000));
    }

    // Picks a sale by id through the view's own method, not by a click on its row. An id that is
    // not in the loaded list picks nothing and reports nothing.
    void elegir(const char *id)
    {
        for (const VentaLookup &venta : v->ventas())
            if (venta.idVenta == QString::fromUtf8(id))
                v->elegirVenta(venta);
    }

    // Gathers the error text of every field of the form that shows one. Comparing the whole list
    // proves both that the right message is there and that no other field complains.
    QStringList errores() const
    {
        QStringList lista;
        for (CampoTexto *c : v->findChildren<CampoTexto *>())
            if (!c->error().isEmpty())
                lista.append(c->error());
        return lista;
    }

    PaginaEntregas &p;
    NuevaEntregaView *v = nullptr;
};

} // namespace

// Each test, and each data row, builds its own page and fake server, so request counts and
// scripted answers never carry over from one to the next.
class TstEntregasNueva : public QObject
{
    Q_OBJECT
private slots:
    // Times are shown in the active zone: the sales' 16:30 UTC reads 10:30 in Mexico City on 1 May
    // 2024. Fixing the zone keeps the expected text the same on any machine.
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void listaDeVentas()
    {
        PaginaEntregas p;
        Formulario f(p);
        const Solicitud s = p.e.servidor.solicitudesA("/ventas/12").constFirst();
        // The raw query is compared, so the order and spelling of the parameters count as well as
        // their values.
        QCOMPARE(s.consultaCruda, "dias=14&limit=30&solo_con_casco_pendiente=false"_ba);
        QStringList titulos;
        for (EtiquetaRecortada *e : f.v->findChildren<EtiquetaRecortada *>(u"tituloVenta"_s))
            titulos.append(e->textoCompleto());
        // A sale without a customer name is titled "Mostrador" in its place.
        QCOMPARE(titulos, (QStringList{u"V-101 · Mostrador"_s, u"V-102 · Taller Ruiz"_s}));
        QStringList detalles;
        for (QLabel *l : f.v->findChildren<QLabel *>(u"detalleVenta"_s))
            detalles.append(l->text());
        // The count is of sale lines, 3 for V1, not of the 15 units they add up to.
        QCOMPARE(detalles.constFirst(), u"01/05 10:30 · 3 producto(s)"_s);
    }

    // The sales box shows a short list whole and scrolls a long one within 260 pixels.
    void cajaDeVentas_data()
    {
        QTest::addColumn<int>("cuantas");
        QTest::newRow("dos") << 2;
        QTest::newRow("treinta") << 30;
    }

    void cajaDeVentas()
    {
        QFETCH(int, cuantas);
        Json ventas = Json::array();
        for (int i = 0; i < cuantas; ++i) {
            const std::string id = "V" + std::to_string(i);
            ventas.push_back(venta(id.c_str(), id.c_str(), "Taller Ruiz", 1));
        }
        PaginaEntregas p;
        Formulario f(p, ventas);
        auto *caja = f.v->findChild<QScrollArea *>(u"cajaVentas"_s);
        QVERIFY(caja);
        // One title per sale: the rows must all exist before the box's height and scroll range
        // mean anything.
        QTRY_COMPARE(f.v->findChildren<EtiquetaRecortada *>(u"tituloVenta"_s).size(), cuantas);
        if (cuantas == 2) {
            QVERIFY(esperarCalma()); // the layout settles; no scroll range may appear
            // A maximum of 0 means there is nothing to scroll, so the two sales fit whole.
            QCOMPARE(caja->verticalScrollBar()->maximum(), 0);
        } else {
            QTRY_COMPARE(caja->height(), 260);
            QTRY_VERIFY(caja->verticalScrollBar()->maximum() > 0);
        }
    }

    void validacion_data()
    {
        QTest::addColumn<bool>("conVenta");
        QTest::addColumn<QString>("costo");
        QTest::addColumn<bool>("cobro");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("error");
        QTest::newRow("sin venta") << false << u"0"_s << false << QString()
                                   << u"Selecciona la venta a despachar"_s;
        // Two faults at once fix the order of the checks: the cost is refused first, and the
        // missing sale is not mentioned.
        QTest::newRow("sin venta, costo negativo") << false << u"-5"_s << false << QString()
                                                   << u"Costo inválido."_s;
        QTest::newRow("costo en letras") << true << u"abc"_s << false << QString()
                                         << u"Costo inválido."_s;
        // Written like a number but beyond the range of a double, which ends near 1.8e308, so it
        // must be refused like letters.
        QTest::newRow("costo 1e999") << true << u"1e999"_s << false << QString()
                                     << u"Costo inválido."_s;
        // Zero is a valid cost but not a valid amount to collect. An empty amount is a different
        // case and is accepted, as the "cobro sin monto" row of `cuerpo` shows.
        QTest::newRow("monto cero") << true << u"0"_s << true << u"0"_s << u"Monto inválido."_s;
        QTest::newRow("monto negativo") << true << u"0"_s << true << u"-3"_s
                                        << u"Monto inválido."_s;
    }

    void validacion()
    {
        QFETCH(bool, conVenta);
        QFETCH(QString, costo);
        QFETCH(bool, cobro);
        QFETCH(QString, monto);
        QFETCH(QString, error);
        PaginaEntregas p;
        Formulario f(p);
        if (conVenta)
            f.elegir("V1");
        f.v->costo()->establecerTexto(costo);
        f.v->cobroContraEntrega()->setChecked(cobro);
        f.v->monto()->establecerTexto(monto);
        f.v->botonCrear()->click();
        QVERIFY(esperarCalma()); // a refused form sends nothing
        // A missing sale has no text field to carry its message, so it goes to the bar and every
        // field stays clean. The other refusals do the reverse: one field error and no bar.
        if (error == u"Selecciona la venta a despachar"_s) {
            QTRY_COMPARE(barraActual(f.v) ? barraActual(f.v)->texto() : QString(), error);
            QVERIFY(f.errores().isEmpty());
        } else {
            QCOMPARE(f.errores(), QStringList{error});
            QVERIFY(!barraActual(f.v));
        }
        QCOMPARE(p.e.servidor.cuenta("/entregas", "POST"), 0);
    }

    void cuerpo_data()
    {
        QTest::addColumn<QString>("costo");
        QTest::addColumn<bool>("cobro");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("direccion");
        QTest::addColumn<QByteArray>("esperado");
        // An empty cost is sent as 0.0, while an address of nothing but spaces leaves its key out
        // of the body.
        QTest::newRow("costo vacio") << QString() << false << QString() << u"   "_s
                                     << R"({"id_empresa":"12","id_venta":"V1","costo_envio":0.0,"requiere_cobro":false})"_ba;
        // The decimal comma is accepted, "12,5" going out as 12.5, and the address loses its outer
        // spaces.
        QTest::newRow("costo con coma") << u"12,5"_s << false << QString() << u" Calle 1 "_s
                                        << R"({"id_empresa":"12","id_venta":"V1","direccion_entrega":"Calle 1","costo_envio":12.5,"requiere_cobro":false})"_ba;
        // Without an amount the key "monto_a_cobrar" is absent, yet the collection is still
        // requested and its method still sent.
        QTest::newRow("cobro sin monto") << u"0"_s << true << QString() << QString()
                                         << R"({"id_empresa":"12","id_venta":"V1","costo_envio":0.0,"requiere_cobro":true,"metodo_cobro_esperado":"efectivo"})"_ba;
        QTest::newRow("cobro con monto") << u"0"_s << true << u"400"_s << QString()
                                         << R"({"id_empresa":"12","id_venta":"V1","costo_envio":0.0,"requiere_cobro":true,"monto_a_cobrar":400.0,"metodo_cobro_esperado":"efectivo"})"_ba;
        // Unticked after typing: neither amount nor method.
        QTest::newRow("cobro desmarcado") << u"0"_s << false << u"400"_s << QString()
                                          << R"({"id_empresa":"12","id_venta":"V1","costo_envio":0.0,"requiere_cobro":false})"_ba;
    }

    // Compares the body byte for byte, so key order and number format (0.0, not 0) are part of
    // what is checked.
    void cuerpo()
    {
        QFETCH(QString, costo);
        QFETCH(bool, cobro);
        QFETCH(QString, monto);
        QFETCH(QString, direccion);
        QFETCH(QByteArray, esperado);
        PaginaEntregas p;
        Formulario f(p);
        p.e.servidor.responder("POST", "/entregas",
                               Respuesta::json(entregaJson("D9", "por_surtir")));
        f.elegir("V1");
        f.v->costo()->establecerTexto(costo);
        // Ticked first in every row and set to the row's value only after the amount is typed.
        // This is how "cobro desmarcado" leaves a typed 400 behind an unticked box.
        f.v->cobroContraEntrega()->setChecked(true);
        f.v->monto()->establecerTexto(monto);
        f.v->cobroContraEntrega()->setChecked(cobro);
        f.v->direccion()->establecerTexto(direccion);
        // Taken before the click, because opening the page has already read the list; only the
        // difference belongs to the reload.
        const int antes = p.lecturas();
        f.v->botonCrear()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/entregas", "POST"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/entregas", "POST").constFirst().cuerpo, esperado);
        // Success: the board again, reloaded once.
        QTRY_COMPARE(p.pagina->pestanas()->pestanaActual(), 0);
        QTRY_COMPARE(p.lecturas(), antes + 1);
        QVERIFY(esperarCalma()); // no second reload may follow
        QCOMPARE(p.lecturas(), antes + 1);
    }

    // What becomes of a "Crear entrega", told in a bar at the foot of the form, leaves the
    // button to press, in the page of a 1280 by 720 window at 125 %.
    void elAvisoNoTapaCrear_data()
    {
        QTest::addColumn<bool>("sinRespuesta");
        QTest::newRow("rechazo") << false;
        QTest::newRow("sin respuesta") << true;
    }
    void elAvisoNoTapaCrear()
    {
        QFETCH(bool, sinRespuesta);
        PaginaEntregas p;
        Formulario f(p);
        p.pagina->resize(926, 441);
        p.e.servidor.responder("POST", "/entregas",
                               Respuesta::error(400, u"La venta ya tiene entrega"_s));
        f.elegir("V2");
        f.v->direccion()->establecerTexto(u"Calle 1"_s);
        f.v->costo()->establecerTexto(u"30"_s);
        QPushButton *crear = f.v->botonCrear();
        // Scrolled to it, as the person who presses it.
        for (int i = 0; i < 3; ++i) {
            // Repeated because handling one layout request can post another for a nested widget;
            // the button's position must be final before scrolling to it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        // The sales box is a scroll area too; only the one that holds the button is scrolled.
        for (auto *caja : f.v->findChildren<QScrollArea *>())
            if (caja->widget() && caja->widget()->isAncestorOf(crear))
                caja->ensureWidgetVisible(crear);
        QCoreApplication::processEvents();
        if (sinRespuesta) {
            // Replaces the 400 scripted above. The server then applies the request and closes
            // without answering, so the page cannot know the outcome. The mode is set only now,
            // after the page's loads, and put back once the bar is up.
            p.e.servidor.responder("POST", "/entregas", Respuesta::json(Json::object(), 201));
            p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        }
        crear->click();
        // The button is off while the request runs, so a bar together with an enabled button means
        // the attempt is over.
        QTRY_VERIFY(barraActual(f.v) && crear->isEnabled());
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        const BarraMensaje *barra = barraActual(f.v);
        // Amber when the outcome is unknown, red when the server refused.
        QCOMPARE(barra->fondo(), sinRespuesta ? colorDeMensaje(TipoMensaje::aviso)
                                              : QColor(colores::acentoRojo));
        // Button and bar have different parents, so both are mapped to the view's coordinates
        // before being compared.
        const QRect boton(crear->mapTo(f.v, QPoint(0, 0)), crear->size());
        // Without this, a button scrolled out of the view would pass the overlap check for the
        // wrong reason.
        QVERIFY(f.v->rect().contains(boton));
        QVERIFY(!QRect(barra->mapTo(f.v, QPoint(0, 0)), barra->size()).intersects(boton));
    }

    void fallaConservaLoEscrito()
    {
        PaginaEntregas p;
        Formulario f(p);
        // The 300 ms delay keeps the request in flight long enough to see the button disabled and
        // reading "Creando...".
        p.e.servidor.responder("POST", "/entregas",
                               Respuesta::error(400, u"La venta ya tiene entrega"_s).conDemora(300ms));
        f.elegir("V2");
        f.v->direccion()->establecerTexto(u"Calle 1"_s);
        f.v->costo()->establecerTexto(u"30"_s);
        f.v->cobroContraEntrega()->setChecked(true);
        f.v->monto()->establecerTexto(u"99"_s);
        // Index 2 is "transferencia", not the "efectivo" that an untouched form sends, so a reset
        // of the method would be noticed.
        f.v->metodo()->setCurrentIndex(2);
        f.v->botonCrear()->click();
        QVERIFY(!f.v->botonCrear()->isEnabled());
        QCOMPARE(f.v->botonCrear()->text(), u"Creando..."_s);
        QTRY_COMPARE(barraActual(f.v) ? barraActual(f.v)->texto() : QString(),
                     u"La venta ya tiene entrega"_s);
        QVERIFY(f.v->botonCrear()->isEnabled());
        QCOMPARE(f.v->ventaElegida()->idVenta, u"V2"_s);
        QCOMPARE(f.v->direccion()->texto(), u"Calle 1"_s);
        QCOMPARE(f.v->costo()->texto(), u"30"_s);
        QVERIFY(f.v->cobroContraEntrega()->isChecked());
        QCOMPARE(f.v->monto()->texto(), u"99"_s);
        QCOMPARE(f.v->metodo()->currentData().toString(), u"transferencia"_s);
        // A failure stays on the form, where a success goes back to the board on tab 0.
        QCOMPARE(p.pagina->pestanas()->pestanaActual(), 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the code moc generates for it is included below,
// after the class is complete.
TOVARAL_PRUEBA(TstEntregasNueva)
#include "tst_entregas_nueva.moc"
