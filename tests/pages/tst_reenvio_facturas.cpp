// "Facturar" with no answer: the invoices reload and tell whether that sale got one; otherwise
// the next "Facturar" of that sale asks first, even on the tab built again.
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

// Checks that a lost answer to "Facturar" neither hides an issued invoice nor lets the same sale
// be invoiced twice unasked. The fake server's POST sets flags that its invoice list reads, so the
// delivery mode decides whether the reload finds the invoice, misses it or fails. Each sale has
// its own guard, which emits revisada after the reload; the message bar, the guard's doubt and the
// number of POSTs are checked from there. The first case follows one tab through the three
// outcomes, and the second rebuilds the tab to see that the doubt carries over to the new guard.
class TstReenvioFacturas : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once, before the first data row, so both cases start from the same setup.
    void initTestCase() { prepararPruebasDeReenvio(); }

    // "Facturar" with no answer: the invoices reload and tell whether that sale got one (an
    // invoice of it cancelled earlier does not count); otherwise, or when the reload fails, the
    // warning stays and the next "Facturar" of that sale asks first.
    void facturaSinRespuesta_data()
    {
        QTest::addColumn<ServidorFalso::Entrega>("entrega");
        QTest::addColumn<bool>("recargaFalla");
        // The POST is applied in the first and third rows and only its answer is lost. In the
        // second it is held back, so the first reload runs before the invoice exists.
        QTest::newRow("la recarga la muestra") << ServidorFalso::Entrega::aplicarYCerrar << false;
        QTest::newRow("llega tras la recarga") << ServidorFalso::Entrega::aplicarDespues << false;
        QTest::newRow("la recarga falla") << ServidorFalso::Entrega::aplicarYCerrar << true;
    }
    void facturaSinRespuesta()
    {
        QFETCH(ServidorFalso::Entrega, entrega);
        QFETCH(bool, recargaFalla);
        auto emitida = std::make_shared<bool>(false);
        // Set by the POST handler, this lets the list load normally when the tab opens and fail
        // only in the reload that follows the send.
        auto enviada = std::make_shared<bool>(false);
        // An invoice of the same sale V7, already cancelled, is in the list from the start. A
        // check that matched on the sale alone would take it for the new one and report success in
        // every row.
        Json cancelada = factura(3, "cancelada");
        cancelada["id_venta"] = "V7";
        cancelada["folio_venta_display"] = "V-107";
        const Json nueva = factura(7);
        PaginaFacturacion p(
            [=](ServidorFalso &s) {
                s.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas(7)));
                s.responderCon("GET", kRutaFacturas, [=](const Solicitud &) {
                    // The third row needs the POST to have run before the reload; the flag is
                    // false during the initial load, so that one still gets a 200 with the list.
                    if (recargaFalla && *enviada)
                        return Respuesta::error(500, u"Falla interna"_s);
                    Json lista = Json::array({cancelada});
                    if (*emitida)
                        lista.push_back(nueva);
                    return Respuesta::json(lista);
                });
                // With aplicarDespues this body does not run until aplicarAplazadas() is called,
                // so both flags stay false through the first review.
                s.responderCon("POST", "/facturacion/generar", [=](const Solicitud &) {
                    *enviada = true;
                    *emitida = true;
                    return Respuesta::json(nueva);
                });
            },
            1);
        // The tab may not exist yet, and once it does it is still searching for a while; its cards
        // are indexed below, so both have to be over first.
        QVERIFY(QTest::qWaitFor([&p] { return p.generar() && !p.generar()->buscando(); }, 20000));
        GenerarFacturaTab *tab = p.generar();
        p.e.servidor.fijarEntrega(entrega);
        // Index 6 is the seventh card, the sale whose guard is looked up as "V7" on the next line.
        tab->tarjetas()[6].facturar->click();
        QPointer<GuardiaReenvio> guardia = tab->guardiaFactura(u"V7"_s);
        QVERIFY(guardia);
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // The count is 1 in the held row too: it covers requests that arrived, whether or not
        // their handler has run.
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        const QString barra = PaginaFacturacion::textoBarra(tab);
        // Here the reload lists invoices 3 and 7 for the sale. The bar must name A-7, the doubt
        // must be gone and the button must be usable again.
        if (entrega == ServidorFalso::Entrega::aplicarYCerrar && !recargaFalla) {
            QCOMPARE(barra,
                     u"Sí se guardó: la información actualizada ya incluye la factura A-7."_s);
            QCOMPARE(PaginaFacturacion::colorBarra(tab), colorDeMensaje(TipoMensaje::exito));
            QVERIFY(!guardia->dudosa());
            QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
            return;
        }
        QVERIFY2(barra.startsWith(u"No sabemos si se guardó"_s), qPrintable(barra));
        QCOMPARE(PaginaFacturacion::colorBarra(tab), colorDeMensaje(TipoMensaje::aviso));
        // Takes everything after the first line break, or an empty string if there is none. The
        // first line is the same in both doubtful rows; the second tells a reload that failed from
        // one that worked but did not show the invoice.
        const QString segunda = barra.section(u'\n', 1);
        if (recargaFalla)
            QVERIFY2(!segunda.isEmpty() && segunda != GuardiaReenvio::textoTodaviaNo(),
                     qPrintable(barra));
        else
            QCOMPARE(segunda, GuardiaReenvio::textoTodaviaNo());
        // The next "Facturar" of that sale asks; dismissed, nothing goes.
        QTRY_VERIFY(guardia->admiteClic());
        // click() does nothing on a disabled button, so without this wait the question might not
        // open and the test would fail for the wrong reason.
        QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
        tab->tarjetas()[6].facturar->click();
        QDialog *duda = pregunta(tab->window());
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        // The failed-reload row ends here: its POST was applied at once, so there is nothing held
        // back to release.
        if (entrega != ServidorFalso::Entrega::aplicarDespues)
            return;
        // It landed after all: the later look names the invoice.
        QCOMPARE(p.e.servidor.aplicarAplazadas(), 1);
        // The guard does not admit clicks while the question is still closing, and the second look
        // should start only after that.
        QTRY_VERIFY(guardia->admiteClic()); // the question has gone
        guardia->mirarOtraVez();
        // The spy keeps counting from the first review, so the second look brings it to 2. By now
        // the released POST has set the flag and the list holds invoices 3 and 7.
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 2, 20000);
        QCOMPARE(PaginaFacturacion::textoBarra(tab),
                 u"Sí se guardó: la información actualizada ya incluye la factura A-7."_s);
    }

    // "Generar factura" is built anew each time it is shown: a doubt left by a "Facturar" with
    // no answer outlives the tab, and that sale's next "Facturar" asks first.
    void facturaDudaTrasCambiarDePestana()
    {
        // Stays false until a POST handler runs. The first POST is held back and not released in
        // this case, so the reload gets an empty list.
        auto emitida = std::make_shared<bool>(false);
        PaginaFacturacion p(
            [=](ServidorFalso &s) {
                s.responder("GET", Ruta::regex("^/ventas/12$"), Respuesta::json(ventas(7)));
                s.responder("GET", "/facturacion/empresa/12", Respuesta::json(configFiscal()));
                s.responder("GET", "/facturacion/catalogos", Respuesta::json(catalogos()));
                s.responderCon("GET", kRutaFacturas, [=](const Solicitud &) {
                    return Respuesta::json(*emitida ? Json::array({factura(7)}) : Json::array());
                });
                s.responderCon("POST", "/facturacion/generar", [=](const Solicitud &) {
                    *emitida = true;
                    return Respuesta::json(factura(7));
                });
            },
            1);
        // Asks the page for its tab on each poll instead of keeping a pointer, so the same wait
        // serves for the first tab and for the one built later.
        const auto listo = [&p] {
            return QTest::qWaitFor([&p] { return p.generar() && !p.generar()->buscando(); }, 20000);
        };
        QVERIFY(listo());
        sesionDeDudas(p.generar());
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);
        p.generar()->tarjetas()[6].facturar->click();
        // A QPointer, so that the guard's destruction can be observed below: it turns null when
        // the old tab takes the guard with it.
        QPointer<GuardiaReenvio> guardia = p.generar()->guardiaFactura(u"V7"_s);
        QVERIFY(guardia);
        QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        // The reload worked but did not show the invoice, so the doubt remains, and it is this
        // doubt that has to survive the change of tab.
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::noAparece);

        // "Historial", then back: the tab and its guards are new.
        p.pagina->pestanas()->mostrarPestana(2);
        p.pagina->pestanas()->mostrarPestana(1);
        // Proves that the old guard is really gone. Without this the question below could come
        // from the first guard, and the case would show nothing about the rebuilt tab.
        QTRY_VERIFY(!guardia);
        QVERIFY(listo());
        // Taken only after the new tab has loaded; a pointer from before the switch would refer to
        // the old one.
        GenerarFacturaTab *tab = p.generar();
        QTRY_VERIFY(tab->tarjetas()[6].facturar->isEnabled());
        tab->tarjetas()[6].facturar->click();
        QDialog *duda = pregunta(tab->window());
        QVERIFY(duda);
        QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(), GuardiaReenvio::textoPregunta());
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        // Still only the first request: the dismissed question sent nothing, although the guard
        // that asked is not the one that saw the answer lost.
        QCOMPARE(p.e.servidor.cuenta("/facturacion/generar", "POST"), 1);
        // Another sale has no doubt: it goes at once.
        QTRY_VERIFY(tab->tarjetas()[5].facturar->isEnabled());
        // Index 5 is the sixth sale, next to the doubtful one. The POST count goes from 1 to 2
        // without a question being answered, so the doubt belongs to one sale and not to the whole
        // tab.
        tab->tarjetas()[5].facturar->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.e.servidor.cuenta("/facturacion/generar", "POST"), 2, 20000);
    }
};

// The .moc include that follows supplies the meta-object code for this class, through which QtTest
// finds the private slots to run as cases.
TOVARAL_PRUEBA(TstReenvioFacturas)
#include "tst_reenvio_facturas.moc"
