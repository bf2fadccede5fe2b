// The real app against the demo server in its own process: sign in, sell at the counter, and
// sell through a lost connection that the offline queue replays.
#include "core/navigation/navegador.h"
#include "core/offline/sync_manager.h"
#include "core/printing/printer_settings.h"
#include "core/widgets/campo_texto.h"
#include "main/app_shell.h"
#include "main/auth_gate.h"
#include "pages/auth/login_page.h"
#include "pages/ventas/dialogo_pago.h"
#include "pages/ventas/ventas_page.h"

#include "con_app.h"
#include "demo_en_proceso.h"
#include "entorno_pruebas.h"
#include "esperas.h"
#include "impresion_falsa.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>


using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;

namespace {

// Gives null while another kind of page is current, so it can be polled until the wanted one
// appears.
template <typename T> T *paginaComo()
{
    return qobject_cast<T *>(navegador().paginaActual());
}

bool esUuidV4(const QString &texto)
{
    // The third group must start with 4, the version, and the fourth with 8, 9, a or b, the
    // variant. Capital letters do not match.
    static const QRegularExpression patron(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    return patron.match(texto).hasMatch();
}

} // namespace

class TstDemoExtremo : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _carpeta;
    std::unique_ptr<DemoEnProceso> _demo;
    std::unique_ptr<EntornoAislado> _entorno;
    std::shared_ptr<DialogoImpresionGrabador> _impresion;
    ConApp _app;

    // Signs in with the README's administrator and opens the counter.
    VentasPage *entrarYAbrirMostrador()
    {
        _app.abrir(QSize(1280, 900));
        LoginPage *login = nullptr;
        // The assignment inside the condition is meant: each poll stores the page found, and the
        // wait ends when it is not null. The shell and the payment dialog are awaited the same
        // way.
        const auto hayLogin = [&] { return (login = qobject_cast<LoginPage *>(ConApp::vista())); };
        if (!QTest::qWaitFor(hayLogin, 20000))
            return nullptr;
        login->findChild<CampoTexto *>(u"campoEmail"_s)->establecerTexto(u"admin@refaccionaria-demo.mx"_s);
        login->findChild<CampoTexto *>(u"campoPassword"_s)->establecerTexto(u"demo1234"_s);
        login->findChild<QPushButton *>(u"botonIniciar"_s)->click();
        AppShell *shell = nullptr;
        if (!QTest::qWaitFor([&] { return (shell = paginaComo<AppShell>()); }, 30000))
            return nullptr;
        shell->seleccionarSeccion(Seccion::ventas);
        auto *pagina = qobject_cast<VentasPage *>(shell->paginaActual());
        if (!pagina)
            qWarning("section 1 is %s", shell->paginaActual()
                                            ? shell->paginaActual()->metaObject()->className()
                                            : "none");
        // This wait exists to report what the counter was doing when it did not load. The next one
        // repeats the condition, returning at once if it holds already and giving a slow load
        // another 30 seconds before the helper gives up.
        if (pagina &&
            !QTest::qWaitFor(
                [&] { return !pagina->cargasEnCurso() && !pagina->productos().isEmpty(); }, 30000))
            qWarning("counter: loading %d, %d products, error %s", pagina->cargasEnCurso(),
                     int(pagina->productos().size()),
                     qPrintable(pagina->mensajeError().value_or(QString())));
        if (!pagina ||
            !QTest::qWaitFor(
                [&] { return !pagina->cargasEnCurso() && !pagina->productos().isEmpty(); }, 30000))
            return nullptr;
        // The company the server signed us into is the one the shell hands its pages.
        if (pagina->companyName() != u"Refaccionaria Demo"_s) {
            qWarning("the shell is on another company: %s", qPrintable(pagina->companyName()));
            return nullptr;
        }
        return pagina;
    }

    // Scans the product's bar code and pays cash; true once the counter has its answer.
    bool venderEnEfectivo(VentasPage *pagina, const QString &codigoBarras)
    {
        pagina->campoBusqueda()->setText(codigoBarras);
        QTest::keyClick(pagina->campoBusqueda(), Qt::Key_Return);
        // The cart is read right after the key, without waiting, and must hold exactly one line,
        // so the helper needs a cart that was empty before.
        if (pagina->carrito().size() != 1) {
            qWarning("the scan did not add the product");
            return false;
        }
        pagina->botonFinalizar()->click();
        DialogoPago *pago = nullptr;
        // The dialog is looked up again on each poll, since it may not exist yet, and it must also
        // be visible before its button is clicked.
        if (!QTest::qWaitFor(
                [&] { return (pago = pagina->findChild<DialogoPago *>()) && pago->isVisible(); },
                10000))
            return false;
        pago->botonConfirmar()->click();
        // Three things end the wait: the dialog is gone, no sale is in progress and a message is
        // shown. An error message counts as an answer too, so a true result does not mean the sale
        // went well; the tests check which message came.
        return QTest::qWaitFor(
            [&] {
                return !pagina->findChild<DialogoPago *>() && !pagina->procesando() &&
                       (pagina->mensajeVenta() || pagina->mensajeError());
            },
            60000);
    }

    QString codigoDe(const QString &idProducto)
    {
        return _demo
            ->leerBase(u"SELECT codigo_barras FROM productos WHERE id_producto = ?"_s, idProducto)
            .toString();
    }
    // Read from the server's database and not over HTTP, as the sale count is, so the tests can
    // look at what was stored while the server is down.
    qint64 stockDe(const QString &idProducto)
    {
        return _demo
            ->leerBase(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s, idProducto)
            .toLongLong();
    }

private slots:
    // Runs before each data row. The server starts first because the environment needs its
    // address, and the app starts after both. The print recorder is in place before a window
    // opens.
    void init()
    {
        QVERIFY(_carpeta.isValid());
        _demo = std::make_unique<DemoEnProceso>(
            QStringLiteral(TOVARAL_SERVIDOR_DEMO),
            // Each data row gets a store of its own.
            _carpeta.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                              QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_')),
            QStringList{u"--productos"_s, u"200"_s});
        QVERIFY(_demo->iniciar());
        _entorno = std::make_unique<EntornoAislado>(_demo->url());
        QVERIFY(_app.iniciar());
        _impresion = DialogoImpresionGrabador::instalar();
        PrinterSettings{}.guardar();
    }

    // Takes things down from the outside in: running work, the window, the replay of the queue,
    // the app, and last the environment and the server that the app was talking to.
    void cleanup()
    {
        // The ticket and the stock refresh run on after a sale: let them end before the app goes.
        QVERIFY(esperarCalma(std::chrono::seconds(60)));
        _app.cerrar();
        // The closed window's last answers and deferred deletions.
        QVERIFY(esperarCalma(std::chrono::seconds(60)));
        syncManager().detener();
        QTRY_VERIFY_WITH_TIMEOUT(!syncManager().sincronizando(), 30000);
        _app.terminar();
        DialogoImpresion::establecer({});
        _entorno.reset();
        _demo.reset();
    }

    void ventaEnEfectivo()
    {
        const QString producto = u"prod-000007"_s;
        // Read before the sale, so the check at the end measures just the one unit scanned.
        const qint64 stock = stockDe(producto);
        VentasPage *pagina = entrarYAbrirMostrador();
        QVERIFY(pagina);
        QVERIFY(venderEnEfectivo(pagina, codigoDe(producto)));
        QVERIFY2(!pagina->mensajeError(), qPrintable(pagina->mensajeError().value_or(QString())));

        QCOMPARE(_demo->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local IS NOT NULL"_s).toInt(), 1);
        QVERIFY(esUuidV4(_demo->leerBase(u"SELECT id_venta_local FROM ventas WHERE id_venta_local IS NOT NULL"_s).toString()));
        QCOMPARE(stockDe(producto), stock - 1);
    }

    // The rows differ in what the server holds at the cut: no sale in the first, the sale without
    // its answer in the second. Both must end with one sale, and the second does so only if the
    // replay is recognised by its local id.
    void ventaSinConexionSeReenviaUnaVez_data()
    {
        QTest::addColumn<bool>("guardadaAntesDelCorte");
        QTest::newRow("el servidor cae antes") << false;
        QTest::newRow("el servidor guarda la venta y cae") << true;
    }

    void ventaSinConexionSeReenviaUnaVez()
    {
        QFETCH(bool, guardadaAntesDelCorte);
        const QString producto = u"prod-000011"_s;
        const qint64 stock = stockDe(producto);
        // Signing in and loading the products need the server, so the counter is opened before the
        // connection is cut.
        VentasPage *pagina = entrarYAbrirMostrador();
        QVERIFY(pagina);

        if (guardadaAntesDelCorte) {
            // The server keeps the sale and dies before its answer leaves.
            _demo->fijarExtras({u"--caer-tras-ventas"_s, u"1"_s});
            QVERIFY(_demo->iniciar());
        } else {
            _demo->matar();
        }
        QVERIFY(venderEnEfectivo(pagina, codigoDe(producto)));
        QVERIFY2(pagina->mensajeVenta(), qPrintable(pagina->mensajeError().value_or(QString())));
        QVERIFY2(pagina->mensajeVenta()->startsWith(u"Venta guardada sin conexión"_s),
                 qPrintable(*pagina->mensajeVenta()));
        // One sale waits in both rows, because from the counter a lost request and a lost answer
        // look the same.
        QCOMPARE(ColaVentasService::cantidadPendientes(), qint64(1));
        QCOMPARE(_demo->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local IS NOT NULL"_s).toInt(),
                 guardadaAntesDelCorte ? 1 : 0);

        // The arguments of `init` again, without the switch that brings the server down after a
        // sale: this time the replay must get its answer.
        _demo->fijarExtras({u"--productos"_s, u"200"_s});
        QVERIFY(_demo->iniciar());
        // A reload reaches the server again; the queue replays on the reconnection.
        QTest::keyClick(pagina, Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(ColaVentasService::cantidadPendientes(), qint64(0), 60000);
        // The queue can be empty while the synchronisation is still finishing, so its end is
        // awaited before the database is read.
        QTRY_VERIFY_WITH_TIMEOUT(!syncManager().sincronizando(), 30000);

        QCOMPARE(_demo->leerBase(u"SELECT COUNT(*) FROM ventas WHERE id_venta_local IS NOT NULL"_s).toInt(), 1);
        QVERIFY(esUuidV4(_demo->leerBase(u"SELECT id_venta_local FROM ventas WHERE id_venta_local IS NOT NULL"_s).toString()));
        // One unit less and not two: the replay did not take the stock out a second time.
        QCOMPARE(stockDe(producto), stock - 1);
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TstDemoExtremo prueba;
    // The result is the number of failed checks, so the process ends with 0 when all pass.
    const int resultado = QTest::qExec(&prueba, argc, argv);
    return resultado;
}
#include "tst_demo_extremo.moc"
