// An action on a listed record whose answer never came (a quote's conversion or state, a claim's
// review, a core returned or lost, a customer deleted): the reload tells whether it landed, and
// otherwise the next press asks first. And a verdict belongs to one write.
#include "catalogo_prueba.h"
#include "compras_page_prueba.h"
#include "compras_prueba.h"
#include "core/network/api_service.h"
#include "core/utils/fechas.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/pestanas_frescas.h"
#include "cotizaciones_falsas.h"
#include "cuentas_prueba.h"
#include "devoluciones/devoluciones_prueba.h"
#include "dudas_de_sesion.h"
#include "esperas.h"
#include "facturacion/facturacion_prueba.h"
#include "formularios_prueba.h"
#include "garantias/cascos_prueba.h"
#include "garantias/garantias_prueba.h"
#include "importacion_prueba.h"
#include "inventario_prueba.h"
#include "lector_pantalla.h"
#include "pages/clientes/clientes_page.h"
#include "pages/compras/compras_page.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/dialogo_recibir_orden.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/compras/ordenes_tab.h"
#include "pages/compras/tarjeta_producto_compra.h"
#include "pages/cotizaciones/cotizacion_card.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/dialogo_cobrar.h"
#include "pages/cotizaciones/dialogo_convertir.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/entregas/entregas_page.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "pages/garantias/dialogos_rma.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/rma_tab.h"
#include "pages/garantias/tarjeta_rma.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"
#include "pages/inventario/inventario_page.h"
#include "pages/inventario/movimientos_tab.h"
#include "pages/productos/dialogo_editor_producto.h"
#include "pages/productos/productos_page.h"
#include "pages/proveedores/proveedores_page.h"
#include "pages/usuarios/dialogos_usuario.h"
#include "pages/usuarios/usuarios_page.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "usuarios/usuarios_prueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

#include "caso_compra_reenvio.h"
#include "casos_reenvio.h"
#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TstReenvioAcciones : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepararPruebasDeReenvio(); }

    // An action on a quote with no answer: a conversion (a sale, money) and a change of state.
    // The reloaded quote tells: its lines sold the units sent, or it is in the new state, and
    // the page says "Sí se guardó"; otherwise the warning stays, the card offers the action
    // again and it asks before anything goes, and the later look finds what landed meanwhile.
    void accionDeCotizacionSinRespuesta_data()
    {
        // The two columns give four rows: each action with its write applied before the connection
        // closes, so the reload can show it, and with its write held back until the test releases
        // it.
        QTest::addColumn<bool>("convertir");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::newRow("conversión, la recarga la muestra")
            << true << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("conversión, llega tras la recarga")
            << true << ServidorFalso::Entrega::aplicarDespues;
        QTest::newRow("apartado, la recarga lo muestra")
            << false << ServidorFalso::Entrega::aplicarYCerrar;
        QTest::newRow("apartado, llega tras la recarga")
            << false << ServidorFalso::Entrega::aplicarDespues;
    }
    void accionDeCotizacionSinRespuesta()
    {
        QFETCH(bool, convertir);
        QFETCH(ServidorFalso::Entrega, entrega);
        // The server comes first and the page last, so the page is destroyed before the server it
        // talks to.
        EntornoPagina e;
        CotizacionesFalsas cotizaciones(e.servidor);
        e.servidor.responder("GET", "/clientes/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/productos/12", Respuesta::json(Json::array()));
        e.servidor.responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
        // Two lines with different quantities, 2 at 120.50 and 1 at 80, for a total of 321.
        cotizaciones.agregar(cotizacionJson(
            u"q1"_s, u"abierta"_s,
            {{u"d1"_s, u"Amortiguador"_s, 2, 120.50}, {u"d2"_s, u"Rótula"_s, 1, 80}}));
        CotizacionesPage pagina(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        const QString accion = convertir ? u"Convertir a venta"_s : u"Apartar"_s;
        // The button is looked up at each use because a reload can replace the cards. It gives
        // null while the card or its button is not there, which lets the callers wait on it.
        const auto boton = [&]() -> QPushButton * {
            for (CotizacionCard *t : pagina.tarjetas())
                if (t->cotizacion().idCotizacion == u"q1"_s)
                    return t->boton(accion);
            return nullptr;
        };
        const char *ruta = convertir ? "/cotizaciones/q1/convertir" : "/cotizaciones/q1/apartar";
        const QString guardado = GuardiaReenvio::textoGuardada(
            convertir ? u"la venta de la cotización COT-0001"_s : QString());

        // Set once the page has loaded, so the initial requests are answered normally and the
        // change applies from the action on.
        e.servidor.fijarEntrega(entrega);
        QTRY_VERIFY(boton() && boton()->isEnabled());
        boton()->click();
        // A conversion passes through two dialogs, the quantities and then the payment, and its
        // POST leaves with the second; setting a quote aside goes straight from the card.
        if (convertir) {
            DialogoConvertir *cantidades = nullptr;
            QTRY_VERIFY((cantidades = abiertoDe<DialogoConvertir>(&pagina)));
            cantidades->botonConvertir()->click();
            DialogoCobrar *cobro = nullptr;
            QTRY_VERIFY((cobro = abiertoDe<DialogoCobrar>(&pagina)));
            cobro->botonCobrar()->click();
        }
        QTRY_COMPARE_WITH_TIMEOUT(e.servidor.cuenta(ruta, "POST"), 1, 20000);
        // The bar can be missing while nothing is announced, so the text is read through a null
        // check and can be polled.
        const auto aviso = [&pagina] {
            return barraActual(&pagina) ? barraActual(&pagina)->texto() : QString();
        };
        if (entrega == ServidorFalso::Entrega::aplicarYCerrar) {
            QTRY_COMPARE_WITH_TIMEOUT(pagina.lineaExito(), std::optional(guardado), 20000);
            e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
            QVERIFY(esperarCalma());
            // One POST in all: the page learnt of the success by reading the quote again, not by
            // sending the action again.
            QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);
            // The rest of the test needs a write that is still held back, which this delivery does
            // not leave.
            return;
        }
        // The end of the text is awaited because the notice starts the same way before the reload
        // has finished; the last line comes with the verdict.
        QTRY_VERIFY_WITH_TIMEOUT(aviso().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()), 20000);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(aviso().startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso()));
        QVERIFY(!pagina.lineaExito());

        // Offered again, it asks first; dismissed, nothing opens and nothing goes.
        const auto tipo =
            convertir ? CotizacionesPage::Accion::convertir : CotizacionesPage::Accion::apartar;
        // There is one guard for each quote and action, so the type asked for must match the
        // button pressed. The QPointer shows it if the page destroys the guard.
        QPointer<GuardiaReenvio> guardia = pagina.guardiaAccion(u"q1"_s, tipo);
        QVERIFY(guardia);
        // The card must offer the action again and the guard must accept presses; either alone is
        // not enough for the press to have an effect.
        QTRY_VERIFY(boton() && boton()->isEnabled() && guardia->admiteClic());
        boton()->click();
        QDialog *duda = pregunta(&pagina);
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The question comes before the dialogs of the conversion, so cancelling it must not leave
        // the one for the quantities open.
        QVERIFY(!abiertoDe<DialogoConvertir>(&pagina));
        QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);

        // It lands; the later look finds it.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        QTRY_VERIFY(guardia->admiteClic());
        // The look is asked for directly so that the test does not depend on the guard's own wait.
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(pagina.lineaExito(), std::optional(guardado), 20000);
        // Still the first POST: the success came from reading the quote after it landed.
        QCOMPARE(e.servidor.cuenta(ruta, "POST"), 1);
    }

    // A claim sent for technical review with no answer: the reloaded claim in review says
    // "Sí se guardó"; one still received proves nothing, and the next press asks first.
    void accionDeGarantiaSinRespuesta_data()
    {
        QTest::addColumn<bool>("seVe");
        QTest::newRow("la recarga la muestra") << true;
        QTest::newRow("no aparece") << false;
    }
    void accionDeGarantiaSinRespuesta()
    {
        QFETCH(bool, seVe);
        PaginaGarantias p(Json::array({rmaJson(u"R1"_s)}));
        // Both handlers hold a copy of the pointer and so share one flag: the PUT sets it and the
        // next GET reads it.
        auto aplicada = std::make_shared<bool>(false);
        p.e.servidor.responderCon("GET", "/rma/E1", [aplicada](const Solicitud &) {
            return Respuesta::json(
                Json::array({rmaJson(u"R1"_s, *aplicada ? "revision_tecnica" : "recibido")}));
        });
        // The reply claims the new state in both rows, but the connection closes before the page
        // can read it, so the list is the page's one source of truth.
        p.e.servidor.responderCon("PUT", "/rma/R1/revision-tecnica", [=](const Solicitud &) {
            *aplicada = seVe;
            return Respuesta::json(rmaJson(u"R1"_s, "revision_tecnica"));
        });
        QVERIFY(p.abrirRma());
        QVERIFY(p.misRma());
        const QString accion = u"Iniciar revisión técnica"_s;
        QTRY_VERIFY(p.tarjeta(u"R1"_s) && p.tarjeta(u"R1"_s)->boton(accion));
        // The same delivery serves both rows; what differs is whether the PUT sets the flag, and
        // so whether the reload shows R1 in review or still received.
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        p.tarjeta(u"R1"_s)->boton(accion)->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.e.servidor.cuenta("/rma/R1/revision-tecnica", "PUT"), 1, 20000);
        if (seVe) {
            QTRY_COMPARE_WITH_TIMEOUT(p.textoBarra(), GuardiaReenvio::textoGuardada(), 20000);
            return;
        }
        // Waits for the last line of the verdict, since the opening of the notice is already there
        // while the reload runs.
        QTRY_VERIFY_WITH_TIMEOUT(p.textoBarra().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()),
                                 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(p.textoBarra().startsWith(u"No sabemos si se guardó"_s),
                 qPrintable(p.textoBarra()));
        // The reload may have built the card again, so it is looked up anew and must offer the
        // action before the press.
        QTRY_VERIFY(p.tarjeta(u"R1"_s) && p.tarjeta(u"R1"_s)->boton(accion)->isEnabled());
        // The list keeps its guards by claim and by the action's label, the same text that finds
        // the button.
        QPointer<GuardiaReenvio> guardia = p.tab()->lista()->guardiaAccion(u"R1"_s, accion);
        QVERIFY(guardia);
        QTRY_VERIFY(guardia->admiteClic());
        p.tarjeta(u"R1"_s)->boton(accion)->click();
        QDialog *duda = pregunta(p.pagina.get());
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The second press stopped at the question, so the server has seen the PUT once.
        QCOMPARE(p.e.servidor.cuenta("/rma/R1/revision-tecnica", "PUT"), 1);
    }

    // A core returned or marked lost with no answer: the charge read in the state it leads to
    // says "Sí se guardó"; one still pending proves nothing, and the next press, even on the
    // list built again, asks first.
    void accionDeCascoSinRespuesta_data()
    {
        QTest::addColumn<bool>("devolver");
        QTest::addColumn<bool>("seVe");
        QTest::newRow("devolver, la recarga lo muestra") << true << true;
        QTest::newRow("devolver, no aparece") << true << false;
        QTest::newRow("perdido, la recarga lo muestra") << false << true;
        QTest::newRow("perdido, no aparece") << false << false;
    }
    void accionDeCascoSinRespuesta()
    {
        QFETCH(bool, devolver);
        QFETCH(bool, seVe);
        TabCascos t;
        // The state the action leads to; the server's handlers and the route are both derived from
        // the same column, so they cannot disagree.
        const QString hacia = devolver ? u"devuelto"_s : u"perdido"_s;
        const char *ruta = devolver ? "/cascos/K1/devolver" : "/cascos/K1/marcar-perdido";
        auto aplicada = std::make_shared<bool>(false);
        // The server filters by the state asked for. Before the action a request for "pendiente"
        // gets the charge; once a return has landed the same request gets an empty list and one
        // for "devuelto" gets the charge.
        t.e.servidor.responderCon("GET", "/cascos/E1", [=](const Solicitud &s) {
            const QString estado = s.valorConsulta(u"estado"_s).value_or(QString());
            const bool ahi = estado == (*aplicada ? hacia : u"pendiente"_s);
            return Respuesta::json(ahi ? Json::array({cascoJson(1, estado.toUtf8().constData())})
                                       : Json::array());
        });
        // The row decides whether the write takes effect: with seVe false the PUT arrives and is
        // counted, but the charge stays pending.
        t.e.servidor.responderCon("PUT", ruta, [=](const Solicitud &) {
            *aplicada = seVe;
            return Respuesta::json(cascoJson(1, hacia.toUtf8().constData()));
        });
        t.abrir();
        // A weak pointer, because the view is destroyed when its tab is left and the test relies
        // on seeing that.
        QPointer<CascosPendientesView> v = t.pendientes();
        // Null while the view is gone, loading or empty. It captures the pointer by reference, so
        // it follows the new view once that is assigned below.
        const auto boton = [&]() -> QPushButton * {
            if (!v || v->cargando() || v->tarjetas().isEmpty())
                return nullptr;
            return v->tarjetas().constFirst()->findChild<QPushButton *>(devolver ? u"devolver"_s
                                                                                 : u"perdido"_s);
        };
        QTRY_VERIFY(boton());
        sesionDeDudas(v);
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(t.e.servidor.cuenta(ruta, "PUT"), 1, 20000);
        if (seVe) {
            QTRY_COMPARE_WITH_TIMEOUT(t.textoBarra(), GuardiaReenvio::textoGuardada(), 20000);
            // The charge is no longer pending, so besides the message the reloaded list must have
            // dropped it.
            QVERIFY(v && v->cascos().isEmpty());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(t.textoBarra().endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()),
                                 20000);
        t.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QVERIFY2(t.textoBarra().startsWith(u"No sabemos si se guardó"_s),
                 qPrintable(t.textoBarra()));
        // The guard is identified by the charge and by the direction of the action, so returning a
        // core and marking it lost do not share one.
        QTRY_VERIFY(v && v->guardiaAccion(u"K1"_s, devolver)->admiteClic() && boton() &&
                    boton()->isEnabled());

        // The tab built again keeps the doubt: dismissed, nothing goes.
        t.tab->subPestanas()->mostrarPestana(CascosTab::indiceConfigurar);
        // The old view must be gone before the new one is asked for; otherwise the press could
        // land on the guard that saw the failure and prove nothing about the doubt being kept.
        QTRY_VERIFY(!v);
        v = t.pendientes();
        QTRY_VERIFY(boton() && boton()->isEnabled());
        boton()->click();
        QDialog *duda = pregunta(t.tab.get());
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // The count includes the press made on the first view, so the rebuilt one has sent
        // nothing.
        QCOMPARE(t.e.servidor.cuenta(ruta, "PUT"), 1);
    }

    // A verdict belongs to one write: amber while the reload runs, then the verdict, and both
    // go when another tab shows.
    void veredictoDeUnaEscritura()
    {
        CasoCompra c;
        QVERIFY(c.abrir());
        ComprasPage *pagina = c.pagina.get();
        // The reload's history is held until the test lets it go.
        auto compuerta = std::make_shared<Compuerta>();
        // Serialized beforehand, so the handler has only bytes to send when the gate opens.
        const QByteArray historial = serializarJson(Json::array({CasoCompra::registrada()}));
        // Installed after the page has opened, so its first load is not held by the gate.
        c.servidor().responderCon("GET", "/compras/e1", [compuerta, historial](const Solicitud &) {
            return Respuesta::enPartes(historial, 0, compuerta);
        });
        // Opening the page has already asked for the history, so the reload is recognised as one
        // request more than this count.
        const int cargas = c.servidor().cuenta("/compras/e1", "GET");
        c.servidor().fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        c.boton()->click();
        // The reload's request has arrived but its answer waits at the gate: this holds the page
        // in the middle of its reload, where the amber notice can be checked without a race.
        QTRY_COMPARE_WITH_TIMEOUT(c.servidor().cuenta("/compras/e1", "GET"), cargas + 1, 20000);
        QVERIFY(c.guardia()->recargando());
        QVERIFY(!pagina->barraError()->isHidden());
        QVERIFY2(pagina->barraError()->text().startsWith(u"No sabemos si se guardó"_s),
                 qPrintable(pagina->barraError()->text()));
        // The colour is compared too, because the same bar could carry the same text in the colour
        // of an error.
        QCOMPARE(pagina->barraError()->palette().color(QPalette::Window),
                 colorDeMensaje(TipoMensaje::aviso));
        // Opened once the intermediate state has been checked; from here the reload can finish and
        // the verdict replaces the notice.
        compuerta->abrir();
        QTRY_VERIFY_WITH_TIMEOUT(!c.guardia()->recargando(), 20000);
        c.servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        // The verdict moves to the success bar, and the bar with the doubt must be hidden so that
        // the two do not contradict each other.
        QCOMPARE(pagina->barraExito()->text(), GuardiaReenvio::textoGuardada());
        QVERIFY(!pagina->barraExito()->isHidden());
        QVERIFY(pagina->barraError()->isHidden());

        pagina->pestanas()->mostrarPestana(ComprasPage::historial);
        QVERIFY(pagina->barraExito()->isHidden());
        // Coming back must not bring the message back either: it was cleared when the tab was
        // left, not just covered by the other one.
        pagina->pestanas()->mostrarPestana(ComprasPage::nuevaCompra);
        QVERIFY(pagina->barraExito()->isHidden());
        QVERIFY(pagina->barraError()->isHidden());
    }

    // A customer deleted with no answer: amber at once, before the reload; the reload showing
    // the customer gone then says "Sí se guardó".
    void eliminadoSinRespuesta()
    {
        EntornoPagina e;
        const Json ruiz{{"id_cliente", "k1"}, {"nombre", "Taller Ruiz"}};
        const Json llantera{{"id_cliente", "k2"}, {"nombre", "Llantera Sánchez"}};
        auto borrado = std::make_shared<bool>(false);
        // Holds the list read after the deletion, so that the notice before the reload's answer
        // can be read.
        auto compuerta = std::make_shared<Compuerta>();
        e.servidor.responder("GET", "/niveles_precio/e1", Respuesta::json(Json::array()));
        // The first load is answered whole and at once. Only after the deletion does the answer
        // wait at the gate, and it then lists k1 alone.
        e.servidor.responderCon("GET", "/clientes/e1", [=](const Solicitud &) {
            if (!*borrado)
                return Respuesta::json(Json::array({ruiz, llantera}));
            return Respuesta::enPartes(serializarJson(Json::array({ruiz})), 0, compuerta);
        });
        // The deletion takes effect although its 204 is not delivered, which is why the reload can
        // prove it.
        e.servidor.responderCon("DELETE", "/clientes/k2", [borrado](const Solicitud &) {
            *borrado = true;
            return Respuesta::vacia(204);
        });
        ClientesPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        const auto mensaje = [&pagina] {
            BarraMensaje *barra = barraActual(&pagina);
            return barra ? barra->texto() : QString();
        };
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        // The coroutine is started without waiting for it, because it stops at the confirmation
        // that the test itself has to press. Index 1 is the second customer of the list, k2, the
        // one the DELETE handler answers for.
        lanzarSinEsperar(pagina.eliminar(pagina.clientes().at(1)));
        QDialog *confirmar = nullptr;
        QTRY_VERIFY((confirmar = pagina.findChild<QDialog *>(u"tvxConfirmarEliminar"_s)) &&
                    confirmar->isVisible());
        confirmar->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        // The first request was the page's load and the second is the reload, now held at the
        // gate, so the text read next is the one shown before the verdict.
        QTRY_COMPARE_WITH_TIMEOUT(e.servidor.cuenta("/clientes/e1", "GET"), 2, 20000);
        QVERIFY2(mensaje().startsWith(u"No sabemos si se guardó"_s), qPrintable(mensaje()));
        compuerta->abrir();
        QTRY_COMPARE_WITH_TIMEOUT(mensaje(), GuardiaReenvio::textoGuardada(), 20000);
        // One DELETE in all: the missing customer in the list was enough, and nothing was sent
        // again.
        QCOMPARE(e.servidor.cuenta("/clientes/k2", "DELETE"), 1);
    }
};

TOVARAL_PRUEBA(TstReenvioAcciones)
#include "tst_reenvio_acciones.moc"
