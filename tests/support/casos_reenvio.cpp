#include "casos_reenvio.h"

#include "../pages/devoluciones/devoluciones_prueba.h"
#include "../pages/facturacion/facturacion_prueba.h"
#include "../pages/garantias/cascos_prueba.h"
#include "../pages/garantias/garantias_prueba.h"
#include "../pages/usuarios/usuarios_prueba.h"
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
#include "dudas_de_sesion.h"
#include "esperas.h"
#include "formularios_prueba.h"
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

#include <functional>
#include <memory>

namespace tvx::test {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

std::string hechoTrasElEnvio()
{
    return QDateTime::currentDateTimeUtc().addSecs(600).toString(Qt::ISODate).toStdString();
}

std::unique_ptr<Caso> crearCaso(const QString &nombre)
{
    for (auto crear :
         {crearCasoVentas, crearCasoCompras, crearCasoCotizaciones, crearCasoContactos})
        if (std::unique_ptr<Caso> caso = crear(nombre))
            return caso;
    return {};
}

void prepararPruebasDeReenvio()
{
    establecerZonaHorariaActiva(u"America/Mexico_City"_s);
    qRegisterMetaType<tvx::Reconocimiento>();
    // The later look is taken by the tests themselves (mirarOtraVez), never by the clock.
    GuardiaReenvio::fijarEsperaOtraMirada(std::chrono::hours(1));
}

QDialog *pregunta(QWidget *ventana)
{
    QDialog *encontrada = nullptr;
    const bool vista = QTest::qWaitFor([&] {
        encontrada = ventana->findChild<QDialog *>(u"tvxConfirmarAccion"_s);
        return encontrada && encontrada->isVisible();
    });
    return vista ? encontrada : nullptr;
}

// The write shown by the reload: the dialog closed as saved and its page, or the form, says
// "Sí se guardó"; it went out once.
void comprobarGuardada(const Caso &c, const QPointer<QDialog> &dialogo, bool conDialogo)
{
    if (conDialogo) {
        QTRY_VERIFY(!dialogo || !dialogo->isVisible());
        if (dialogo)
            QCOMPARE(dialogo->result(), int(QDialog::Accepted));
        if (c.mensajePagina())
            QTRY_COMPARE(*c.mensajePagina(), GuardiaReenvio::textoGuardada());
    } else {
        QCOMPARE(c.mensaje(), GuardiaReenvio::textoGuardada());
        QVERIFY(c.formularioVacio());
    }
    QVERIFY(esperarCalma());
    QCOMPARE(c.escrituras(), 1);
}

// The last thing a guard said about its write.
QString ultimoAviso(const QSignalSpy &avisos)
{
    return avisos.isEmpty() ? QString() : avisos.constLast().at(0).toString();
}

// One write whose answer never comes, from the click to the dialog or form's last state.
void probarSinRespuesta(const QString &caso, ServidorFalso::Entrega entrega, Recarga recarga,
                        bool conRaton)
{
    std::unique_ptr<Caso> c = crearCaso(caso);
    QVERIFY(c);
    c->recarga = recarga;
    QVERIFY(c->abrir());
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
    QPointer<QDialog> dialogo = c->dialogo();
    const bool conDialogo = dialogo;
    // A dialog that closes as saved takes its guard with it.
    QPointer<GuardiaReenvio> guardia = c->guardia();
    QVERIFY(guardia);
    QSignalSpy revisada(guardia.data(), &GuardiaReenvio::revisada);
    QSignalSpy avisos(guardia.data(), &GuardiaReenvio::avisoCambiado);
    c->servidor().fijarEntrega(entrega, 1500ms);
    // Pressed with the mouse, the button takes the focus, as in use.
    if (conRaton)
        QTest::mouseClick(c->boton(), Qt::LeftButton);
    else
        c->boton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(c->escrituras(), 1, 10000);
    // While the reload runs nothing goes out, however often the button is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(revisada.count() == 1 || (guardia && guardia->recargando()), 10000);
    if (revisada.isEmpty()) {
        QVERIFY(!c->boton()->isEnabled());
        c->boton()->click();
    }
    QTRY_COMPARE_WITH_TIMEOUT(revisada.count(), 1, 20000);
    c->servidor().fijarEntrega(ServidorFalso::Entrega::normal);
    const auto visto = revisada.at(0).at(0).value<Reconocimiento>();
    // The send cleared what was said before; then the amber warning came first, as the
    // outcome became unknown.
    QVERIFY(avisos.size() >= 2);
    QCOMPARE(avisos.at(0).at(0).toString(), QString());
    QVERIFY(avisos.at(1).at(0).toString().startsWith(u"No sabemos si se guardó"_s));
    QVERIFY(!avisos.at(1).at(1).toBool());

    if (c->reconocible() && recarga == Recarga::conLaEscritura) {
        QCOMPARE(visto, Reconocimiento::guardada);
        QVERIFY(avisos.last().at(0).toString().startsWith(u"Sí se guardó"_s));
        QVERIFY(avisos.last().at(1).toBool());
        if (!c->cierraAlGuardarse()) {
            // Paired without its code reaching this PC: it stays open to say so, and
            // "Emparejar" gives way to revoking it.
            QVERIFY(dialogo && dialogo->isVisible());
            QVERIFY(!c->boton()->isVisible());
            QVERIFY(esperarCalma());
            QCOMPARE(c->escrituras(), 1);
            return;
        }
        comprobarGuardada(*c, dialogo, conDialogo);
        return;
    }
    // Not in the reload, or the reload failed: nothing is proven either way. The warning
    // stays in amber with a second line, the figures are the reloaded ones, and a new send
    // asks first.
    QVERIFY(visto != Reconocimiento::guardada);
    if (c->reconocible())
        QCOMPARE(visto, recarga == Recarga::fallida ? Reconocimiento::incierta
                                                    : Reconocimiento::noAparece);
    const QString aviso = avisos.last().at(0).toString();
    QVERIFY2(aviso.startsWith(u"No sabemos si se guardó"_s), qPrintable(aviso));
    QVERIFY(!avisos.last().at(1).toBool());
    QVERIFY(!aviso.contains(u"No se guardó"_s));
    if (visto == Reconocimiento::noAparece)
        QVERIFY(aviso.endsWith(u'\n' + GuardiaReenvio::textoTodaviaNo()));
    else
        QVERIFY2(aviso.contains(u'\n') || !c->reconocible(), qPrintable(aviso));
    if (!dialogo && visto == Reconocimiento::noAparece && !c->mensaje().isEmpty())
        QCOMPARE(c->mensaje(), aviso);
    if (dialogo)
        QVERIFY(dialogo->isVisible());
    QVERIFY(c->boton()->isEnabled());
    if (recarga != Recarga::fallida)
        QCOMPARE(c->figuras(), c->figurasRecargadas());
    QVERIFY(guardia->dudosa());
    QVERIFY(guardia->otraMiradaPendiente());
    QWidget *ventana = c->boton()->window();
    QTRY_VERIFY(guardia->admiteClic());
    c->boton()->click();
    QDialog *duda = pregunta(ventana);
    QVERIFY(duda);
    QCOMPARE(duda->findChild<QLabel *>(u"mensaje"_s)->text(),
             u"Puede que ya se haya registrado. Revisa la lista; ¿registrarlo de nuevo?"_s);
    c->boton()->click(); // a click behind the question sends nothing
    duda->findChild<QPushButton *>(u"botonCancelar"_s)->click();
    QVERIFY(esperarCalma());
    QCOMPARE(c->escrituras(), 1);
    QTRY_VERIFY(guardia->admiteClic()); // past the double-click pause
    c->boton()->click();
    duda = pregunta(ventana);
    QVERIFY(duda);
    duda->findChild<QPushButton *>(u"botonConfirmar"_s)->click();
    QTRY_COMPARE_WITH_TIMEOUT(c->escrituras(), 2, 10000);
    // The send leaving takes the verdict of the one before with it.
    QCOMPARE(avisos.last().at(0).toString(), QString());
    QVERIFY(esperarCalma());
    QCOMPARE(c->escrituras(), 2);
    if (dialogo)
        dialogo->reject();
}

} // namespace tvx::test
