// A device paired or a PIN set with no answer: a pairing the reload shows left its code on no
// PC, and is revoked only on the person's word; a PIN keeps what was typed while the users
// reload.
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

// Checks what a dialog does when a POST that creates a credential is carried out but its answer is
// lost. Each case drives a page against a fake server whose handlers share state, so a POST
// changes what the next GET lists. Delivery is switched to drop the answer just before the click,
// and back to normal once the guard emits revisada. The guard's verdict decides the rest: the
// pairing dialog stays open and offers to revoke, while the PIN dialog closes if the change shows
// and keeps its text if it does not.
class TstReenvioCredenciales : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this once, before the first case, so the setup is in place for the pairing case
    // and both PIN rows.
    void initTestCase() { prepararPruebasDeReenvio(); }

    // A pairing with no answer that the reload shows: its code never reached this PC. The dialog
    // says so and offers, only on the person's word, to revoke it and pair again.
    void emparejadoSinSuCodigo()
    {
        EntornoPagina e;
        // The handlers capture by copy, so a plain int would give each its own counter and the
        // POST's increment would not reach the GET. The shared_ptr copies all point to one
        // counter.
        auto emparejados = std::make_shared<int>(0);
        auto revocados = std::make_shared<QSet<int>>();
        e.servidor.responderCon("GET", "/dispositivos/12", [=](const Solicitud &) {
            // A device called "Caja 1" is listed from the start, so the name alone cannot tell
            // whether the lost pairing landed. The check for id 9 further down separates the two.
            Json lista = Json::array({dispositivoEmparejado("3", "Caja 1")});
            // The list follows the POST counter: devices 3 and 9 after one pairing, then 3, 9 and
            // 10 after two. A revoked device stays in the list, marked with its revocation date.
            for (int i = 0; i < *emparejados; ++i) {
                Json d = dispositivoEmparejado(std::to_string(9 + i).c_str(), "Caja 1",
                                               hechoTrasElEnvio());
                if (revocados->contains(9 + i))
                    d["revocado_en"] = "2026-01-11T10:00:00";
                lista.push_back(d);
            }
            return Respuesta::json(lista);
        });
        e.servidor.responderCon("POST", "/dispositivos/emparejar", [=](const Solicitud &) {
            // The first pairing gets id 9 and the second id 10. The counter moves even when the
            // answer is then dropped, which is how the reload can show a device whose secret did
            // not arrive.
            const int id = 9 + (*emparejados)++;
            return Respuesta::json(Json{{"id_dispositivo", id},
                                        {"nombre", "Caja 1"},
                                        {"secreto", "sec-" + std::to_string(id)}},
                                   201);
        });
        e.servidor.responderCon("POST", Ruta::regex("^/dispositivos/\\d+/revocar$"),
                                [=](const Solicitud &s) {
                                    // Splitting "/dispositivos/9/revocar" at the slashes gives an
                                    // empty field 0, "dispositivos" as field 1 and "9" as field 2.
                                    revocados->insert(s.ruta.section(u'/', 2, 2).toInt());
                                    return Respuesta::vacia(204);
                                });
        DispositivosPage pagina(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina.resize(1200, 700);
        pagina.show();
        QVERIFY(e.esperarCarga(pagina));
        pagina.findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
        QPointer<DialogoEmparejar> d;
        QTRY_VERIFY((d = pagina.findChild<DialogoEmparejar *>()) && d->isVisible());
        d->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 1"_s);
        // The spy goes in before the click, so the emission cannot be missed and the count starts
        // at zero.
        QSignalSpy revisada(d->guardia(), &GuardiaReenvio::revisada);
        e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        d->botonEmparejar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        // The revocation and the second pairing below need their answers, so the lossy delivery
        // must end here.
        e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(revisada.at(0).at(0).value<Reconocimiento>(), Reconocimiento::guardada);

        // Still open, saying what it means for this PC; "Emparejar" gives way to the offer.
        QVERIFY(d && d->isVisible());
        const QString texto = d->findChild<QLabel *>(u"errorEmparejar"_s)->text();
        QVERIFY2(texto.startsWith(u"Sí se guardó"_s), qPrintable(texto));
        QVERIFY(texto.contains(u"Caja 1"_s));
        QVERIFY(texto.endsWith(DialogoEmparejar::textoRevocarYEmparejar()));
        QCOMPARE(d->emparejadosSinCodigo().size(), 1);
        QCOMPARE(d->emparejadosSinCodigo().constFirst().idDispositivo, u"9"_s);
        QVERIFY(!d->botonEmparejar()->isVisible());
        QVERIFY(d->botonRevocarYEmparejar()->isVisible());
        // QAbstractButton::click() does not look at visibility, so hiding the button would not by
        // itself stop a second POST. The count has to stay at 1 once things settle.
        d->botonEmparejar()->click(); // out of sight, and it would pair a second one
        QVERIFY(esperarCalma());
        QCOMPARE(e.servidor.cuenta("/dispositivos/emparejar", "POST"), 1);

        // Only on the person's word.
        d->botonRevocarYEmparejar()->click();
        QDialog *duda = pregunta(d);
        QVERIFY(duda);
        QVERIFY(duda->findChild<QLabel *>(u"mensaje"_s)->text().contains(u"Caja 1"_s));
        // Cancelling must send no revocation and must leave the offer usable, since the same
        // button is clicked again below.
        duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
        QVERIFY(esperarCalma());
        QCOMPARE(e.servidor.cuenta(Ruta::regex("^/dispositivos/\\d+/revocar$")), 0);
        d->botonRevocarYEmparejar()->click();
        duda = pregunta(d);
        QVERIFY(duda);
        duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
        // One confirmation leads to two requests, the revocation of device 9 and a new pairing, so
        // the wait is for the final data and the counts are checked afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(d->datos().has_value(), 20000);
        QCOMPARE(e.servidor.cuenta("/dispositivos/9/revocar", "POST"), 1);
        QCOMPARE(e.servidor.cuenta("/dispositivos/emparejar", "POST"), 2);
        // The second pairing got id 10, hence "sec-10". The secret "sec-9" went with the dropped
        // answer, so the dialog must hand over the new one.
        QCOMPARE(d->datos()->secreto, u"sec-10"_s);
    }

    // A PIN set with no answer: the dialog keeps the PIN typed while the users reload; a user
    // who now has a PIN shows it saved.
    void pinSinRespuesta_data()
    {
        // Tells whether the reload admits the new PIN. The POST is carried out in both rows; only
        // what the GET reports afterwards differs.
        QTest::addColumn<bool>("seVe");
        QTest::newRow("la recarga lo muestra") << true;
        QTest::newRow("no aparece") << false;
    }
    void pinSinRespuesta()
    {
        QFETCH(bool, seVe);
        const Json ana = usuarioJson(u"U1"_s, u"Ana"_s);
        PaginaUsuarios p(Json::array({ana}));
        auto puesto = std::make_shared<bool>(false);
        p.e.servidor.responderCon("GET", "/usuarios/E1", [=](const Solicitud &) {
            Json conPin = ana;
            // Before the POST this is false in both rows. Afterwards it is true in the first row,
            // while in the second "true && false" keeps it false although the PIN was set.
            conPin["tiene_pin"] = *puesto && seVe;
            return Respuesta::json(Json::array({conPin}));
        });
        p.e.servidor.responderCon("POST", "/usuarios/U1/establecer-pin",
                                  [puesto](const Solicitud &) {
                                      *puesto = true;
                                      return Respuesta::vacia(204);
                                  });
        // Started without waiting for it to finish, because the test itself has to go on and fill
        // in the dialog that this opens.
        lanzarSinEsperar(p.pagina->configurarPin(p.pagina->usuarios().at(0)));
        QPointer<DialogoPinUsuario> d = p.dialogo<DialogoPinUsuario>();
        QVERIFY(d);
        d->campoPin()->establecerTexto(u"654321"_s);
        QSignalSpy revisada(d->guardia(), &GuardiaReenvio::revisada);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        d->botonGuardar()->click();
        QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
        p.e.servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        if (seVe) {
            // The dialog may be hidden or already deleted by now. QPointer turns null on deletion,
            // so testing it first avoids a call on a dead object.
            QTRY_VERIFY(!d || !d->isVisible());
            QTRY_COMPARE(p.textoBarra(), GuardiaReenvio::textoGuardada());
            return;
        }
        // Only the "no aparece" row gets here: the dialog must still be open with the typed PIN
        // intact, and the guard must keep its doubt.
        QVERIFY(d->isVisible());
        QCOMPARE(d->campoPin()->texto(), u"654321"_s);
        QVERIFY(d->avisoError()->texto().startsWith(u"No sabemos si se guardó"_s));
        QVERIFY(d->avisoError()->texto().endsWith(GuardiaReenvio::textoTodaviaNo()));
        QVERIFY(d->guardia()->dudosa());
        // On this path the dialog is still open, so it is dismissed before the page fixture goes
        // out of scope.
        d->reject();
    }
};

// Q_OBJECT is used in a .cpp here, so the generated .moc has to be included after the class;
// without it the meta-object code would be undefined at link time.
TOVARAL_PRUEBA(TstReenvioCredenciales)
#include "tst_reenvio_credenciales.moc"
