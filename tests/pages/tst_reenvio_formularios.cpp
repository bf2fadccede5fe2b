// Every save dialog and form after a write whose answer never came (the server applied it, then
// closed the connection or answered after the client's time-out, or applied it only after the
// client had reloaded): the button stays off while the page reloads; a write the reload shows
// closes the dialog as saved and is said "Sí se guardó"; one it does not show is not taken for
// lost: the amber warning stays, one more look follows, and a new send asks first. An earlier
// identical record is never taken for a later send. And a refused save double-clicked sends one
// request.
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

#include "casos_reenvio.h"
#include <functional>
#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TstReenvioFormularios : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { prepararPruebasDeReenvio(); }

    void sinRespuesta_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<Recarga>("recarga");
        const QList<QPair<const char *, ServidorFalso::Entrega>> entregas{
            {"cierra", ServidorFalso::Entrega::aplicarYCerrar},
            {"tarde", ServidorFalso::Entrega::aplicarYResponderTarde}};
        const QList<QPair<const char *, Recarga>> recargas{
            {"se guardó", Recarga::conLaEscritura},
            {"no se guardó", Recarga::sinLaEscritura},
            {"no se sabe", Recarga::fallida}};
        for (const QString &caso : kCasos)
            for (const auto &[nombreEntrega, entrega] : entregas)
                for (const auto &[nombreRecarga, recarga] : recargas)
                    // An upload waits minutes for its answer: it never times out in a test.
                    if (caso != u"importación"_s ||
                        entrega != ServidorFalso::Entrega::aplicarYResponderTarde)
                        QTest::addRow("%s, %s, %s", qPrintable(caso), nombreEntrega, nombreRecarga)
                            << caso << entrega << recarga;
    }

    void sinRespuesta()
    {
        QFETCH(QString, caso);
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(Recarga, recarga);
        probarSinRespuesta(caso, entrega, recarga);
    }

    // The same with a screen reader at work and the button pressed with the mouse: every change
    // it hears of, it reads at once (the object, its parent and its children) and again a turn
    // later, walking the windows, as an assistive client does through the platform. Nothing it
    // reads may be gone.
    void sinRespuestaConLector_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<Recarga>("recarga");
        for (const char *caso : {"producto", "cliente"}) {
            QTest::addRow("%s, tarde, se guardó", caso)
                << QString::fromUtf8(caso) << ServidorFalso::Entrega::aplicarYResponderTarde
                << Recarga::conLaEscritura;
            QTest::addRow("%s, cierra, no se sabe", caso)
                << QString::fromUtf8(caso) << ServidorFalso::Entrega::aplicarYCerrar
                << Recarga::fallida;
        }
    }
    void sinRespuestaConLector()
    {
        QFETCH(QString, caso);
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(Recarga, recarga);
        const LectorPantalla lector;
        QVERIFY(lector.activo());
        const int antes = LectorPantalla::leidos();
        probarSinRespuesta(caso, entrega, recarga, true);
        // On a desktop platform the client on the accessibility bus reads instead.
        if (QGuiApplication::platformName() == u"offscreen"_s)
            QVERIFY(LectorPantalla::leidos() > antes);
    }

    // The server applies the write only after the client has reloaded: the reload does not show
    // it, which proves nothing; the amber warning stays, the figures are the reloaded ones, and
    // the later look shows it and says "Sí se guardó".
    void aplicadaTrasLaRecarga_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("alta de proveedor") << u"proveedor"_s;
        QTest::newRow("abono por cobrar") << u"abono por cobrar"_s;
        QTest::newRow("compra") << u"compra"_s;
    }
    void aplicadaTrasLaRecarga()
    {
        QFETCH(QString, caso);
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        QVERIFY(c->abrir());
        QPointer<QDialog> dialogo = c->dialogo();
        const bool conDialogo = dialogo;
        QPointer<GuardiaReenvio> guardia = c->guardia();
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QSignalSpy avisos(guardia.data(), &GuardiaReenvio::avisoCambiado);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        c->boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(c->servidor().aplazadas(), 1);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        const QString aviso = ultimoAviso(avisos);
        QVERIFY2(aviso.startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso));
        QVERIFY(aviso.endsWith(u"\nTodavía no aparece en la información actualizada; puede que "
                               u"el servidor aún lo esté guardando."_s));
        QVERIFY(!dialogo || dialogo->isVisible());
        if (!dialogo)
            QCOMPARE(c->mensaje(), aviso);
        QCOMPARE(c->figuras(), c->figurasRecargadas());
        QVERIFY(c->boton()->isEnabled());
        QVERIFY(guardia->dudosa());

        // It lands; the later look finds it, or, for a record with no time of its making, one
        // like it that may be another PC's.
        QVERIFY(guardia->otraMiradaPendiente());
        QCOMPARE(c->servidor().aplicarAplazadas(), 1);
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        if (!c->reconocible()) {
            QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::parecida);
            QVERIFY(ultimoAviso(avisos).endsWith(u'\n' + GuardiaReenvio::textoParecida()));
            QVERIFY(guardia->dudosa());
            return;
        }
        QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::guardada);
        comprobarGuardada(*c, dialogo, conDialogo);
    }

    // A dialog closed while its write is in doubt: the one opened next for the same write asks
    // before sending, and nothing goes when the person says no.
    void dudaTrasCerrarElDialogo_data()
    {
        QTest::addColumn<QString>("caso");
        for (const char *caso :
             {"devolución parcial", "cancelación", "abono por cobrar", "pago por pagar",
              "cuenta por cobrar", "dictamen", "resolución de garantía", "usuario",
              "emparejamiento", "importación"})
            QTest::newRow(caso) << QString::fromUtf8(caso);
    }
    void dudaTrasCerrarElDialogo()
    {
        QFETCH(QString, caso);
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        QVERIFY(c->abrir());
        sesionDeDudas(c->guardia());
        QPointer<QDialog> dialogo = c->dialogo();
        QSignalSpy revisada(c->guardia(), &GuardiaReenvio::revisada);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        c->boton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        QTRY_VERIFY(c->boton()->isEnabled());
        c->cerrar();
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        QVERIFY(esperarCalma());

        QVERIFY(c->reabrir());
        QPointer<QDialog> nuevo = c->dialogo();
        QVERIFY(nuevo && nuevo != dialogo);
        QTRY_VERIFY(c->boton()->isEnabled());
        c->boton()->click();
        // Sent with no question, it would close as saved.
        QDialog *duda = nullptr;
        // Either outcome ends the wait; the check below tells them apart.
        (void)QTest::qWaitFor([&] {
            duda = nuevo ? nuevo->findChild<QDialog *>(u"tvxConfirmarAccion"_s) : nullptr;
            return !nuevo || (duda && duda->isVisible());
        });
        QVERIFY2(nuevo && duda, "enviado de nuevo sin preguntar");
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(c->escrituras(), 1);
        QCOMPARE(c->servidor().aplazadas(), 1);
    }

    // A supplier sent again after the question, identical to the first send and to one that was
    // there before: the first send's record, landed meanwhile, does not prove the second. A
    // supplier carries no time of its making, so even both landed prove nothing: another PC may
    // have added the same one.
    void segundoEnvioIdentico()
    {
        EntornoPagina e;
        const Json anterior{
            {"id_proveedor", "k1"}, {"nombre", "Llantera Sánchez"}, {"telefono", "4421234567"}};
        auto lista = std::make_shared<Json>(Json::array({anterior}));
        e.servidor.responderCon("GET", "/proveedores/e1",
                                [lista](const Solicitud &) { return Respuesta::json(*lista); });
        e.servidor.responderCon("POST", "/proveedores", [lista](const Solicitud &) {
            Json nuevo{{"id_proveedor", "k" + std::to_string(lista->size() + 1)},
                       {"nombre", "Llantera Sánchez"},
                       {"telefono", "4421234567"}};
            lista->push_back(nuevo);
            return Respuesta::json(nuevo, 201);
        });
        ProveedoresPage pagina(u"e1"_s, u"Refaccionaria Centro"_s);
        pagina.resize(1280, 900);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        pagina.botonNuevo()->click();
        QPointer<DialogoGuardado> d;
        QTRY_VERIFY((d = qobject_cast<DialogoGuardado *>(dialogoVisible(&pagina))));
        const QList<CampoTexto *> campos = d->findChildren<CampoTexto *>();
        campos.value(0)->establecerTexto(u"Llantera Sánchez"_s);
        campos.value(1)->establecerTexto(u"4421234567"_s);
        GuardiaReenvio *guardia = d->guardia();
        QSignalSpy revisada(guardia, &GuardiaReenvio::revisada);
        QSignalSpy avisos(guardia, &GuardiaReenvio::avisoCambiado);

        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        d->botonAceptar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);
        // The first send lands before the second leaves.
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        QTRY_VERIFY(guardia->admiteClic());
        d->botonAceptar()->click();
        QDialog *duda = pregunta(d);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 2);
        QCOMPARE(e.servidor.aplazadas(), 1);
        // The reload holds the first send's record: not this one.
        QCOMPARE(revisada.at(1).at(0).value<Reconocimiento>(), Reconocimiento::parecida);
        QVERIFY(d && d->isVisible());
        QVERIFY2(!ultimoAviso(avisos).contains(u"Sí se guardó"_s), qPrintable(ultimoAviso(avisos)));
        QVERIFY(guardia->dudosa());

        // The second lands too: now the reload shows both.
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(e.servidor.aplicarAplazadas(), 1);
        guardia->mirarOtraVez();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 3, 20000);
        QCOMPARE(revisada.at(2).at(0).value<Reconocimiento>(), Reconocimiento::parecida);
        QVERIFY(d && d->isVisible());
        QVERIFY(ultimoAviso(avisos).endsWith(u'\n' + GuardiaReenvio::textoParecida()));
        QVERIFY(guardia->dudosa());
        QCOMPARE(e.servidor.cuenta("/proveedores", "POST"), 2);
    }

    // A refused save comes back at once; the second click of a double click must not send it
    // again.
    void dobleClicTrasRechazo_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("estado");
        QTest::newRow("cuenta por cobrar, 422") << u"cuenta por cobrar"_s << 422;
        QTest::newRow("abono por cobrar, 400") << u"abono por cobrar"_s << 400;
        QTest::newRow("devolución parcial, 422") << u"devolución parcial"_s << 422;
        QTest::newRow("compra, 400") << u"compra"_s << 400;
        QTest::newRow("recepción, 409") << u"recepción"_s << 409;
        QTest::newRow("cotización, 422") << u"cotización"_s << 422;
        QTest::newRow("garantía, 400") << u"garantía"_s << 400;
        QTest::newRow("entrega, 400") << u"entrega"_s << 400;
        QTest::newRow("usuario, 400") << u"usuario"_s << 400;
        QTest::newRow("producto, 422") << u"producto"_s << 422;
        QTest::newRow("cobro de casco, 409") << u"cobro de casco"_s << 409;
        QTest::newRow("dictamen, 400") << u"dictamen"_s << 400;
        QTest::newRow("ajuste, 422") << u"ajuste"_s << 422;
    }

    void dobleClicTrasRechazo()
    {
        QFETCH(QString, caso);
        QFETCH(int, estado);
        QStyleHints *sugerencias = QGuiApplication::styleHints();
        const int intervalo = sugerencias->mouseDoubleClickInterval();
        // Long enough that a loaded machine still clicks within it.
        sugerencias->setMouseDoubleClickInterval(60000);
        const auto restaurar =
            qScopeGuard([&] { sugerencias->setMouseDoubleClickInterval(intervalo); });
        std::unique_ptr<Caso> c = crearCaso(caso);
        QVERIFY(c);
        c->rechazo = estado;
        QVERIFY(c->abrir());
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        GuardiaReenvio *guardia = c->guardia();
        c->boton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!guardia->admiteClic(), 10000); // the refusal is shown
        QCOMPARE(guardia->pausaMs(), 60000);
        QVERIFY(c->boton()->isEnabled());
        c->boton()->click();
        QVERIFY(esperarCalma());
        QCOMPARE(c->escrituras(), 1);
        QVERIFY(!guardia->dudosa()); // a refusal is no doubt: no question later
        if (QDialog *d = c->dialogo())
            d->reject();
    }
};

TOVARAL_PRUEBA(TstReenvioFormularios)
#include "tst_reenvio_formularios.moc"
