// The deliveries board against the fake server: the columns and their caps, the counters and the
// pending collections, the cards and their actions, the two dialogs, the receipt, and the loads
// whose order decides what is shown.
#include "core/plataforma/dialogo_impresion.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/guardia_reenvio.h"
#include "entregas_prueba.h"
#include "esperas.h"
#include "herramientas_pdf.h"
#include "impresion_falsa.h"
#include "pages/entregas/dialogos_entrega.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

Json varias(int cuantas, const char *estado, int desde = 0)
{
    Json lista = Json::array();
    for (int i = 0; i < cuantas; ++i)
        lista.push_back(entregaJson(std::string(estado) + std::to_string(desde + i), estado));
    return lista;
}

Json unir(std::initializer_list<Json> listas)
{
    Json todo = Json::array();
    for (const Json &l : listas)
        for (const Json &e : l)
            todo.push_back(e);
    return todo;
}

} // namespace

class TstEntregasPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }

    void tableroYTopes()
    {
        Json rara = entregaJson("X1", "en_bodega");
        PaginaEntregas p(unir({varias(70, "por_surtir"), varias(30, "entregado"),
                               varias(2, "cancelada"), Json::array({rara})}),
                         Json::array({Json{{"nombre", "Juan"},
                                           {"es_externo", true},
                                           {"cantidad_entregas", 2},
                                           {"monto_total", "120.5"}}}));
        p.e.servidor.responder("GET", "/entregas/resumen/12", Respuesta::json(resumenJson(70)));
        p.abrir();
        QCOMPARE(p.textos(u"tituloColumna"_s),
                 (QStringList{u"Por surtir (50)"_s, u"En camino (0)"_s,
                              u"Entregadas (recientes) (20)"_s}));
        QCOMPARE(p.textos(u"sinEntregas"_s).size(), 1);
        // Only the cards near the view are built on opening; the rest come as it scrolls.
        TableroEntregas *tablero = p.pagina->tablero();
        QVERIFY(tablero->tarjetasPendientes() > 0);
        QVERIFY(!p.tarjetas().isEmpty());
        QVERIFY(p.tarjeta(u"por_surtir0"_s) && p.tarjeta(u"entregado0"_s));
        for (QScrollArea *area : tablero->findChildren<QScrollArea *>())
            for (int vuelta = 0; vuelta < 50 && tablero->tarjetasPendientes() > 0; ++vuelta) {
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                QCoreApplication::processEvents();
            }
        QCOMPARE(tablero->tarjetasPendientes(), 0);
        const QList<TarjetaEntrega *> tarjetas = p.tarjetas();
        QCOMPARE(tarjetas.size(), 70);
        // The first 50 in the server's order; nothing cancelled or unknown.
        QVERIFY(p.tarjeta(u"por_surtir49"_s) && !p.tarjeta(u"por_surtir50"_s));
        QVERIFY(p.tarjeta(u"entregado19"_s) && !p.tarjeta(u"entregado20"_s));
        QVERIFY(!p.tarjeta(u"cancelada0"_s) && !p.tarjeta(u"X1"_s));
        // The chip shows the server's count, not the cards.
        QStringList textos;
        for (QLabel *l : p.pagina->findChildren<QLabel *>())
            textos.append(l->text());
        QVERIFY(textos.contains(u"70"_s));
        QVERIFY(textos.contains(u"Juan (externo) · 2 por cobrar"_s));
        QVERIFY(textos.contains(u"$120.50"_s));
    }

    void ancho_data()
    {
        QTest::addColumn<int>("ancho");
        QTest::addColumn<bool>("ladoALado");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }

    void ancho()
    {
        QFETCH(int, ancho);
        QFETCH(bool, ladoALado);
        PaginaEntregas p(varias(2, "por_surtir"));
        p.abrir(ancho);
        QVERIFY(p.pagina->tablero());
        QCOMPARE(p.pagina->tablero()->ladoALado(), ladoALado);
    }

    void primeraCargaFallida_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("aviso");
        QTest::newRow("400") << 400 << u"Sin base"_s;
        // A 5xx is not re-sent; its own wording replaces the server's text.
        QTest::newRow("500")
            << 500 << u"El servidor no está disponible en este momento. Intenta más tarde."_s;
    }

    // An empty board with one red bar; the refresh button then fills it.
    void primeraCargaFallida()
    {
        QFETCH(int, estado);
        QFETCH(QString, aviso);
        PaginaEntregas p(varias(2, "por_surtir"));
        p.e.servidor.encolar("GET", "/entregas/12", Respuesta::error(estado, u"Sin base"_s));
        p.abrir();
        QCOMPARE(p.textos(u"sinEntregas"_s).size(), 3);
        QVERIFY(!p.pagina->resumen());
        QVERIFY(p.tarjetas().isEmpty());
        QTRY_COMPARE(p.textoBarra(), aviso);
        QCOMPARE(p.pagina->findChildren<BarraMensaje *>().size(), 1);
        QCOMPARE(p.e.servidor.cuenta("/entregas/12", "GET"), 1);
        QVERIFY(!p.textos(u"tituloColumna"_s).isEmpty());
        QStringList textos;
        for (QLabel *l : p.pagina->findChildren<QLabel *>())
            if (l->isVisible())
                textos.append(l->text());
        QVERIFY(!textos.contains(u"Por surtir"_s));

        p.pagina->botonRecargar()->click();
        QTRY_COMPARE(p.tarjetas().size(), 2);
        QVERIFY(p.pagina->resumen());
    }

    void cargasEnParaleloYEnSerie()
    {
        PaginaEntregas p;
        p.guion(varias(1, "por_surtir"), Json::array(), 300ms);
        p.abrir(1280, false);
        // All four reach the server before any answers.
        QVERIFY(QTest::qWaitFor([&] { return p.e.servidor.solicitudes().size() == 4; }, 5000));
        QVERIFY(p.pagina->cargando());
        QTRY_VERIFY_WITH_TIMEOUT(!p.pagina->cargando(), 10000);
        QCOMPARE(p.tarjetas().size(), 1);

        // A reload whose list fails stops there and keeps the board.
        p.e.servidor.limpiarRegistro();
        p.e.servidor.encolar("GET", "/entregas/12", Respuesta::error(400, u"Caído"_s));
        p.pagina->recargar();
        QTRY_COMPARE(p.textoBarra(), u"Caído"_s);
        QVERIFY(esperarCalma()); // a failed list stops the reload there
        QCOMPARE(p.e.servidor.cuenta(Ruta::prefijo("/entregas"), "GET"), 1);
        QCOMPARE(p.tarjetas().size(), 1);
    }

    // Only the newest reload is shown, whichever finishes last.
    void recargasSolapadas()
    {
        PaginaEntregas p(varias(1, "por_surtir"));
        p.abrir();
        p.e.servidor.encolar("GET", "/entregas/12",
                             Respuesta::json(varias(3, "por_surtir")).conDemora(800ms));
        p.e.servidor.encolar("GET", "/entregas/12", Respuesta::json(varias(2, "en_camino")));
        p.pagina->recargar();
        QVERIFY(QTest::qWaitFor([&] { return p.lecturas() == 2; }, 5000));
        p.pagina->recargar();
        QTRY_COMPARE(p.pagina->entregas().size(), 2);
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, "/entregas/12")); // the slow one, dropped
        QCOMPARE(p.pagina->entregas().size(), 2);
        QCOMPARE(p.pagina->entregas().constFirst().estado, u"en_camino"_s);
    }

    void tarjetas()
    {
        Json sinRepartidor = entregaJson("D1", "por_surtir");
        sinRepartidor.erase("fecha_asignacion");
        sinRepartidor.erase("folio");
        Json externo = entregaJson("D2", "en_camino");
        externo["nombre_repartidor"] = "Juan";
        externo["requiere_cobro"] = "true";
        Json usuario = entregaJson("D3", "en_camino");
        usuario["nombre_repartidor"] = "Luis";
        usuario["id_repartidor"] = "U7";
        usuario["requiere_cobro"] = true;
        usuario["monto_a_cobrar"] = 400;
        PaginaEntregas p(Json::array({sinRepartidor, externo, usuario}));
        p.abrir();

        TarjetaEntrega *t1 = p.tarjeta(u"D1"_s);
        QCOMPARE(t1->findChild<QLabel *>(u"repartidor"_s)->text(), u"Sin asignar"_s);
        QCOMPARE(t1->findChild<QLabel *>(u"fecha"_s)->text(), u"—"_s);
        QCOMPARE(t1->findChild<QLabel *>(u"folio"_s)->text(), u"—"_s);
        QStringList botones;
        for (QPushButton *b : t1->botones())
            botones.append(b->text());
        QCOMPARE(botones,
                 (QStringList{u"Asignar"_s, u"En camino"_s, u"Cancelar"_s, u"Comprobante"_s}));

        TarjetaEntrega *t2 = p.tarjeta(u"D2"_s);
        QCOMPARE(t2->findChild<QLabel *>(u"repartidor"_s)->text(), u"Juan (externo)"_s);
        QVERIFY(t2->boton(u"Reasignar"_s));
        QVERIFY(!t2->findChild<QLabel *>(u"chipCod"_s)); // "true" as text is no flag
        QCOMPARE(p.tarjeta(u"D3"_s)->findChild<QLabel *>(u"chipCod"_s)->text(), u"COD $400.00"_s);
        QCOMPARE(p.tarjeta(u"D3"_s)->findChild<QLabel *>(u"repartidor"_s)->text(), u"Luis"_s);

        // The outside driver's dialog opens in outside mode with the name.
        t2->boton(u"Reasignar"_s)->click();
        auto *d = p.dialogo<DialogoAsignarRepartidor>();
        QVERIFY(d);
        QVERIFY(d->modoExterno());
        QCOMPARE(d->nombre()->text(), u"Juan"_s);
        d->nombre()->setText(u"   "_s);
        QVERIFY(!d->asignar()->isEnabled());
        d->nombre()->setText(u"  Juan "_s);
        QVERIFY(d->asignar()->isEnabled());
        p.e.servidor.responder("PUT", "/entregas/D2/asignar", Respuesta::json(externo));
        const int antes = p.lecturas();
        const int cobros = p.ultimasLecturas();
        // Enter in the name assigns; the mode chips never take it.
        QTest::keyClick(d->nombre(), Qt::Key_Return);
        QVERIFY(d->modoExterno());
        QTRY_COMPARE(p.e.servidor.cuenta("/entregas/D2/asignar", "PUT"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/entregas/D2/asignar").constFirst().cuerpo,
                 R"({"nombre_repartidor_externo":"Juan"})"_ba);
        QTRY_COMPARE(p.lecturas(), antes + 1);
        QVERIFY(p.esperarRecarga(cobros));

        // A user's dialog opens on that user; list mode sends the id alone.
        p.tarjeta(u"D3"_s)->boton(u"Reasignar"_s)->click();
        d = p.dialogo<DialogoAsignarRepartidor>();
        QVERIFY(d && !d->modoExterno());
        QCOMPARE(d->lista()->currentData().toString(), u"U7"_s);
        QCOMPARE(d->lista()->itemText(1), u"Luis ★  (2 activas)"_s);
        p.e.servidor.responder("PUT", "/entregas/D3/asignar", Respuesta::json(usuario));
        d->asignar()->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/entregas/D3/asignar", "PUT"), 1);
        QCOMPARE(p.e.servidor.solicitudesA("/entregas/D3/asignar").constFirst().cuerpo,
                 R"({"id_repartidor":"U7"})"_ba);
    }

    void acciones()
    {
        Json entregado = entregaJson("D4", "entregado");
        entregado["requiere_cobro"] = true;
        entregado["cobrado"] = false;
        entregado["monto_a_cobrar"] = 150.5;
        PaginaEntregas p(Json::array(
            {entregaJson("D1", "por_surtir"), entregaJson("D2", "en_camino"), entregado}));
        p.abrir();

        // Success: the two bytes "{}" and one reload.
        p.e.servidor.responder("PUT", "/entregas/D1/en-camino",
                               Respuesta::json(entregaJson("D1", "en_camino")));
        int antes = p.lecturas();
        const int cobros = p.ultimasLecturas();
        p.tarjeta(u"D1"_s)->boton(u"En camino"_s)->click();
        QTRY_COMPARE(p.lecturas(), antes + 1);
        QCOMPARE(p.e.servidor.solicitudesA("/entregas/D1/en-camino").constFirst().cuerpo, "{}"_ba);
        QVERIFY(p.esperarRecarga(cobros));
        QCOMPARE(p.lecturas(), antes + 1);

        // A refusal: the server's detail in red, nothing reloaded, the card as it was.
        p.e.servidor.responder("PUT", "/entregas/D2/cancelar",
                               Respuesta::error(409, u"La entrega ya salió"_s));
        antes = p.lecturas();
        p.tarjeta(u"D2"_s)->boton(u"Cancelar"_s)->click();
        QTRY_COMPARE(p.textoBarra(), u"La entrega ya salió"_s);
        QVERIFY(esperarCalma()); // a refusal reloads nothing
        QCOMPARE(p.lecturas(), antes);
        QVERIFY(p.tarjeta(u"D2"_s)->boton(u"Cancelar"_s)->isEnabled());

        // Applied, then no answer: amber, and the board reloaded to show whether it happened.
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        antes = p.lecturas();
        const int cobrosAntes = p.ultimasLecturas();
        // Right after a refusal a click is dropped for a double-click's time.
        QTRY_VERIFY(p.pagina->guardiaAccion(u"D2"_s, u"cancelar"_s, estado_entrega::cancelada)
                        ->admiteClic());
        p.tarjeta(u"D2"_s)->boton(u"Cancelar"_s)->click();
        QTRY_VERIFY2(p.textoBarra().startsWith(u"No sabemos si se guardó…"_s),
                     qPrintable(p.textoBarra()));
        QCOMPARE(barraActual(p.pagina.get())->fondo(), colorDeMensaje(TipoMensaje::aviso));
        QVERIFY(p.esperarRecarga(cobrosAntes));
        QCOMPARE(p.lecturas(), antes + 1);
        QCOMPARE(p.e.servidor.cuenta("/entregas/D2/cancelar", "PUT"), 2);
        QVERIFY(p.textoBarra().startsWith(u"No sabemos si se guardó…"_s));
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // The board does not show it cancelled: the next press asks first; "no" sends nothing.
        QTRY_VERIFY(p.pagina->guardiaAccion(u"D2"_s, u"cancelar"_s, estado_entrega::cancelada)
                        ->admiteClic());
        p.tarjeta(u"D2"_s)->boton(u"Cancelar"_s)->click();
        QDialog *duda = nullptr;
        QTRY_VERIFY((duda = p.pagina->findChild<QDialog *>(u"tvxConfirmarAccion"_s)) &&
                    duda->isVisible());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(p.e.servidor.cuenta("/entregas/D2/cancelar", "PUT"), 2);
        // Its later look at the board, taken now.
        QPointer<GuardiaReenvio> cancelar =
            p.pagina->guardiaAccion(u"D2"_s, u"cancelar"_s, estado_entrega::cancelada);
        QSignalSpy revisada(cancelar.data(), &GuardiaReenvio::revisada);
        QVERIFY(cancelar->otraMiradaPendiente());
        cancelar->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        QTRY_VERIFY(p.tarjeta(u"D2"_s) && p.tarjeta(u"D2"_s)->boton(u"Entregado"_s)->isEnabled());

        // A double click sends one request: the buttons are off until it ends.
        p.e.servidor.responder("PUT", "/entregas/D2/entregado",
                               Respuesta::json(entregaJson("D2", "entregado")).conDemora(500ms));
        QPushButton *entregar = p.tarjeta(u"D2"_s)->boton(u"Entregado"_s);
        entregar->click();
        QVERIFY(!entregar->isEnabled());
        entregar->click();
        QTRY_VERIFY_WITH_TIMEOUT(p.e.servidor.cuenta("/entregas/D2/entregado", "PUT") == 1, 3000);
        QVERIFY(esperarQueLleguenTodas(p.e.servidor, "/entregas/D2/entregado"));
        QCOMPARE(p.e.servidor.cuenta("/entregas/D2/entregado", "PUT"), 1);
    }

    // The second click of a double click lands while the board reloads: the card's actions
    // stay off until the new state is shown, so one request and no error.
    void dobleClicEnAccionDeTarjeta()
    {
        PaginaEntregas p(Json::array({entregaJson("D1", "por_surtir")}));
        p.abrir();
        p.e.servidor.responder("PUT", "/entregas/D1/en-camino",
                               Respuesta::json(entregaJson("D1", "en_camino")));
        p.e.servidor.responder("PUT", "/entregas/D1/cancelar",
                               Respuesta::error(409, u"La entrega está en_camino"_s));
        p.guion(Json::array({entregaJson("D1", "en_camino")}), Json::array(), 400ms);
        const int cobros = p.ultimasLecturas();
        TarjetaEntrega *tarjeta = p.tarjeta(u"D1"_s);
        tarjeta->boton(u"En camino"_s)->click();
        QTRY_COMPARE(p.e.servidor.cuenta("/entregas/D1/en-camino", "PUT"), 1);
        QVERIFY(!tarjeta->boton(u"En camino"_s)->isEnabled());
        QVERIFY(!tarjeta->boton(u"Cancelar"_s)->isEnabled());
        tarjeta->boton(u"Cancelar"_s)->click();
        QVERIFY(p.esperarRecarga(cobros));
        // The board shows the new state, with its actions on again.
        QTRY_VERIFY_WITH_TIMEOUT(p.tarjeta(u"D1"_s) && p.tarjeta(u"D1"_s)->boton(u"Entregado"_s),
                                 5000);
        QVERIFY(p.tarjeta(u"D1"_s)->boton(u"Entregado"_s)->isEnabled());
        QCOMPARE(p.e.servidor.cuenta("/entregas/D1/en-camino", "PUT"), 1);
        QCOMPARE(p.e.servidor.cuenta("/entregas/D1/cancelar", "PUT"), 0);
        QCOMPARE(p.textoBarra(), QString());
    }

    // A card's write sent again with another value (driver, amount) is a write of its own: a
    // reload showing the first value, whether an earlier send of the page landed late or another
    // PC set it, proves nothing of it, and its doubt stays.
    void otroValorNoPrueba_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("otraPc");
        QTest::newRow("otro repartidor; el primero llega tarde") << u"asignar"_s << false;
        QTest::newRow("otro monto; el primero llega tarde") << u"cobro"_s << false;
        QTest::newRow("repartidor puesto desde otra PC") << u"asignar"_s << true;
        QTest::newRow("cobro registrado desde otra PC") << u"cobro"_s << true;
    }
    void otroValorNoPrueba()
    {
        QFETCH(QString, accion);
        QFETCH(bool, otraPc);
        const bool asignar = accion == u"asignar";
        const std::chrono::milliseconds espera = GuardiaReenvio::esperaOtraMirada();
        GuardiaReenvio::fijarEsperaOtraMirada(10min); // the later looks are taken by hand
        const auto restaurar =
            qScopeGuard([espera] { GuardiaReenvio::fijarEsperaOtraMirada(espera); });

        // D1 as the server holds it. The first value (Ana; $150.50 in cash) is applied when its
        // write runs; the second (Luis; $120 by transfer) is lost: the server never commits it.
        auto d1 = std::make_shared<Json>(entregaJson("D1", asignar ? "por_surtir" : "entregado"));
        if (!asignar) {
            (*d1)["requiere_cobro"] = true;
            (*d1)["monto_a_cobrar"] = 150.5;
            (*d1)["cobrado"] = false;
        }
        const auto aplicarPrimero = [d1, asignar] {
            if (asignar) {
                (*d1)["id_repartidor"] = "U5";
                (*d1)["nombre_repartidor"] = "Ana";
            } else {
                (*d1)["cobrado"] = true;
                (*d1)["monto_cobrado"] = 150.5;
                (*d1)["metodo_cobro"] = "efectivo";
            }
        };
        PaginaEntregas p;
        p.e.servidor.responderCon("GET", "/entregas/12", [d1](const Solicitud &) {
            return Respuesta::json(Json::array({*d1}));
        });
        const QString ruta =
            asignar ? u"/entregas/D1/asignar"_s : u"/entregas/D1/confirmar-cobro"_s;
        p.e.servidor.responderCon("PUT", ruta, [d1, asignar, aplicarPrimero](const Solicitud &s) {
            const Json cuerpo = s.json.value_or(Json::object());
            if (asignar ? cuerpo.value("id_repartidor", std::string()) == "U5"
                        : cuerpo.value("monto_cobrado", 0.0) == 150.5)
                aplicarPrimero();
            return Respuesta::json(*d1);
        });
        p.abrir();

        // Through the card's dialog, as a person would.
        const auto enviar = [&](bool primero) {
            TarjetaEntrega *t = p.tarjeta(u"D1"_s);
            if (!t)
                return false;
            if (asignar) {
                QPushButton *b =
                    t->boton(u"Asignar"_s) ? t->boton(u"Asignar"_s) : t->boton(u"Reasignar"_s);
                if (!b)
                    return false;
                b->click();
                auto *d = p.dialogo<DialogoAsignarRepartidor>();
                if (!d)
                    return false;
                d->lista()->setCurrentIndex(d->lista()->findData(primero ? u"U5"_s : u"U7"_s));
                d->asignar()->click();
                return true;
            }
            QPushButton *b = t->boton(u"Confirmar cobro"_s);
            if (!b)
                return false;
            b->click();
            auto *d = p.dialogo<DialogoConfirmarCobro>();
            if (!d)
                return false;
            d->monto()->setText(primero ? u"150.50"_s : u"120"_s);
            d->metodo()->setCurrentIndex(
                d->metodo()->findData(primero ? u"efectivo"_s : u"transferencia"_s));
            d->confirmar()->click();
            return true;
        };
        QPointer<GuardiaReenvio> primera = p.pagina->guardiaAccion(
            u"D1"_s, accion,
            asignar ? huellaRepartidor(u"U5"_s, std::nullopt) : huellaCobro(u"efectivo"_s, 150.5));
        QPointer<GuardiaReenvio> segunda =
            p.pagina->guardiaAccion(u"D1"_s, accion,
                                    asignar ? huellaRepartidor(u"U7"_s, std::nullopt)
                                            : huellaCobro(u"transferencia"_s, 120));
        QSignalSpy revisadaPrimera(primera.data(), &GuardiaReenvio::revisada);
        QSignalSpy revisadaSegunda(segunda.data(), &GuardiaReenvio::revisada);

        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        if (!otraPc) {
            QVERIFY(enviar(true));
            QTRY_COMPARE_WITH_TIMEOUT(revisadaPrimera.count(), 1, 20000);
            QCOMPARE(revisadaPrimera.at(0).at(0).value<Reconocimiento>(),
                     Reconocimiento::noAparece);
            QTRY_VERIFY(primera->admiteClic()); // past the pause after a failure
        }
        // Another value is another write: it leaves at once, with no question.
        QVERIFY(enviar(false));
        QTRY_COMPARE_WITH_TIMEOUT(revisadaSegunda.count(), 1, 20000);
        QCOMPARE(p.e.servidor.cuenta(ruta, "PUT"), otraPc ? 1 : 2);
        QCOMPARE(revisadaSegunda.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);

        // The first value lands (the earlier send, late, or another PC's write); the reload
        // shows it, which is not what the second sent.
        if (otraPc)
            aplicarPrimero();
        else
            QCOMPARE(p.e.servidor.aplicarAplazadas(), 2);
        QVERIFY(segunda->otraMiradaPendiente());
        segunda->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisadaSegunda.count(), 2, 20000);
        QVERIFY(revisadaSegunda.at(1).at(0).value<Reconocimiento>() != Reconocimiento::guardada);
        QVERIFY(segunda->dudosa());
        QVERIFY2(p.textoBarra().startsWith(u"No sabemos si se guardó"_s),
                 qPrintable(p.textoBarra()));
        QVERIFY2(!p.textoBarra().contains(u"Sí se guardó"_s), qPrintable(p.textoBarra()));
        if (asignar)
            QCOMPARE(p.textos(u"repartidor"_s), QStringList{u"Ana"_s});
        else
            QCOMPARE(p.textos(u"chipCod"_s), QStringList{u"Cobrado $150.50"_s});

        if (!otraPc) {
            // The first send's own look proves it, names it, and leaves the second's doubt.
            primera->mirarOtraVez();
            QTRY_COMPARE_WITH_TIMEOUT(revisadaPrimera.count(), 2, 20000);
            QCOMPARE(revisadaPrimera.at(1).at(0).value<Reconocimiento>(), Reconocimiento::guardada);
            QCOMPARE(p.textoBarra(), GuardiaReenvio::textoGuardada(
                                         asignar ? u"la asignación de Ana a la entrega F-D1"_s
                                                 : u"el cobro de $150.50 de la entrega F-D1"_s));
            QVERIFY(segunda->dudosa());
        }
        if (asignar) {
            // Luis again: his write is still in doubt, so the card asks; "no" sends nothing.
            QTRY_VERIFY(segunda->admiteClic());
            QVERIFY(enviar(false));
            QDialog *duda = nullptr;
            QTRY_VERIFY((duda = p.pagina->findChild<QDialog *>(u"tvxConfirmarAccion"_s)) &&
                        duda->isVisible());
            duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
            QVERIFY(esperarCalma());
            QCOMPARE(p.e.servidor.cuenta(ruta, "PUT"), otraPc ? 1 : 2);
        }
    }

    void confirmarCobro_data()
    {
        QTest::addColumn<QString>("monto");
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("cero") << u"0"_s << false;
        QTest::newRow("vacio") << QString() << false;
        QTest::newRow("letras") << u"abc"_s << false;
        QTest::newRow("exponente") << u"1e999"_s << false;
        QTest::newRow("coma") << u"150,5"_s << true;
    }

    void confirmarCobro()
    {
        QFETCH(QString, monto);
        QFETCH(bool, habilitado);
        Json entregado = entregaJson("D4", "entregado");
        entregado["requiere_cobro"] = true;
        entregado["monto_a_cobrar"] = 150.5;
        PaginaEntregas p(Json::array({entregado}));
        p.abrir();
        p.tarjeta(u"D4"_s)->boton(u"Confirmar cobro"_s)->click();
        auto *d = p.dialogo<DialogoConfirmarCobro>();
        QVERIFY(d);
        QCOMPARE(d->monto()->text(), u"150.50"_s);
        QCOMPARE(d->metodo()->currentData().toString(), u"efectivo"_s);
        d->monto()->setText(monto);
        QCOMPARE(d->confirmar()->isEnabled(), habilitado);
        if (!habilitado) {
            // Enter with nothing to confirm: no silent close, nothing sent.
            QTest::keyClick(d->monto(), Qt::Key_Return);
            QVERIFY(d->isVisible());
            QCOMPARE(p.e.servidor.cuenta("/entregas/D4/confirmar-cobro", "PUT"), 0);
            d->reject();
            return;
        }
        // A 2xx answer that is not JSON is still a recorded collection: no error, a reload.
        p.e.servidor.responder("PUT", "/entregas/D4/confirmar-cobro",
                               Respuesta::cruda("ok", "text/plain"));
        const int antes = p.lecturas();
        QTest::keyClick(d->monto(), Qt::Key_Return); // Enter confirms
        QTRY_COMPARE(p.lecturas(), antes + 1);
        QCOMPARE(p.e.servidor.solicitudesA("/entregas/D4/confirmar-cobro").constFirst().cuerpo,
                 R"({"monto_cobrado":150.5,"metodo_cobro":"efectivo"})"_ba);
        QVERIFY(esperarCalma()); // in which no error may show
        QCOMPARE(p.textoBarra(), QString());
    }

    void comprobante()
    {
        Json sinFolio = entregaJson("D1", "por_surtir");
        sinFolio.erase("folio");
        sinFolio.erase("fecha_asignacion");
        PaginaEntregas p(Json::array({sinFolio}));
        p.e.servidor.responder("GET", "/impresion/empresa/12",
                               Respuesta::json(Json{{"nombre", "Refacciones Ruiz"}}));
        p.abrir();
        auto dialogo = DialogoImpresionGrabador::instalar();
        p.tarjeta(u"D1"_s)->boton(u"Comprobante"_s)->click();
        QTRY_COMPARE(dialogo->trabajos.size(), 1);
        const QString texto = textoPdf(dialogo->trabajos[0].pdf);
        QVERIFY2(texto.contains(u"COMPROBANTE DE ENTREGA"_s), qPrintable(texto));
        QVERIFY(texto.contains(u"Sin folio"_s));
        QVERIFY(texto.contains(u"Fecha: —"_s));
        QCOMPARE(p.textoBarra(), QString());

        dialogo->respuesta = false;
        p.tarjeta(u"D1"_s)->boton(u"Comprobante"_s)->click();
        QTRY_COMPARE(p.textoBarra(), u"Se canceló la impresión"_s);
        QCOMPARE(barraActual(p.pagina.get())->fondo(), QColor(colores::acentoRojo));
        DialogoImpresion::establecer({});
    }
};

TOVARAL_PRUEBA(TstEntregasPage)
#include "tst_entregas_page.moc"
