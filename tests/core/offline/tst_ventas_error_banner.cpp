/*
 * Checks the strip that announces sales the sync could not send, and the dialog it opens, with the
 * real sales queue talking to a fake server. Each test puts the queue in the state it needs before
 * it builds the banner, then reads the result from the widgets' texts, object names and
 * visibility. The retry tests also set the server's answer before they press the button, because
 * the click starts the run at once and the outcome arrives later through the event loop.
 */
#include "con_cola_ventas.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/offline/ventas_error_banner.h"
#include "core/plataforma/caja_clave_valor.h"

#include "entorno_pruebas.h"
#include "servidor_falso.h"
#include "ventas_de_prueba.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

// Builds a sale that is already in the error state, so no failing run is needed first. Without
// `pagos` the payload carries an empty payment list.
VentaPendiente fallida(const QString &id, const Json &pagos = Json::array())
{
    VentaPendiente venta = ventaDePrueba(id);
    venta.payload["pagos"] = pagos;
    // Local time keeps the text expected in the dialog, 01/03/2025 10:05, independent of the
    // machine's time zone.
    venta.creadoEn = QDateTime(QDate(2025, 3, 1), QTime(10, 5), Qt::LocalTime);
    venta.estado = VentaPendiente::estadoError();
    venta.ultimoError = QStringLiteral("POST /ventas: respuesta con error (HTTP 422)\nError: x");
    return venta;
}

// Matches the whole visible text and gives null when no button has it. The retry button changes
// its text while a run is going, so a lookup by its idle label must come before the click.
QPushButton *boton(QWidget *dialogo, const QString &texto)
{
    for (QPushButton *b : dialogo->findChildren<QPushButton *>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

} // namespace

// `_cola` holds the queue for one test, and its arrow operator reaches the fake server, where
// answers are set and requests counted.
class TstVentasErrorBanner : public QObject
{
    Q_OBJECT

    ConColaVentas _cola;

private slots:
    // QtTest calls this before each data row too, so the rows of textoSegunCantidad do not share a
    // queue.
    void init() { QVERIFY(_cola.iniciar()); }
    void cleanup() { _cola.terminar(); }

    // Covers no text at zero, the singular, the plural and the thousands comma.
    void textoSegunCantidad_data()
    {
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<QString>("texto");
        QTest::newRow("ninguna") << 0 << QString();
        QTest::newRow("una") << 1
                             << QStringLiteral(
                                    "1 venta no se pudo sincronizar -- toca para revisar");
        QTest::newRow("dos") << 2
                             << QStringLiteral(
                                    "2 ventas no se pudieron sincronizar -- toca para revisar");
        QTest::newRow("1,234")
            << 1234
            << QStringLiteral("1,234 ventas no se pudieron sincronizar -- toca para revisar");
    }
    void textoSegunCantidad()
    {
        QFETCH(int, cantidad);
        QFETCH(QString, texto);
        // Written in one go with relaxed durability: only the count matters here.
        ColaVentasService::cerrar();
        {
            // The service is closed while the box is written directly, and the inner block closes
            // this box before the service opens it again.
            CajaClaveValor caja(ColaVentasService::nombreCaja(), Durabilidad::normal);
            for (int i = 0; i < cantidad; ++i) {
                // Padding to five digits gives every sale its own key, with text order equal to
                // numeric order: 7 becomes v00007 and 1233 becomes v01233.
                const QString id = QStringLiteral("v%1").arg(i, 5, 10, QLatin1Char('0'));
                caja.escribir(id, serializarJson(fallida(id).toJson()));
            }
            // A pending sale does not count until a run has failed on it.
            caja.escribir(QStringLiteral("zz"),
                          serializarJson(ventaDePrueba(QStringLiteral("zz")).toJson()));
        }
        ColaVentasService::inicializar();

        QWidget pantalla;
        auto *columna = new QVBoxLayout(&pantalla);
        // With no margins or spacing, the top of `resto` is exactly the height the strip takes,
        // which the last check relies on.
        columna->setContentsMargins(0, 0, 0, 0);
        columna->setSpacing(0);
        auto *banner = new VentasErrorBanner(&pantalla);
        auto *resto = new QWidget(&pantalla);
        columna->addWidget(banner);
        columna->addWidget(resto, 1);
        pantalla.resize(600, 200);
        pantalla.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pantalla));

        QCOMPARE(banner->cantidad(), cantidad);
        QCOMPARE(banner->texto(), texto);
        QCOMPARE(banner->isVisible(), cantidad > 0);
        // Without failed sales the strip takes no height at all.
        QCOMPARE(resto->y(), cantidad > 0 ? VentasErrorBanner::kAltura : 0);
    }

    // Sale a adds up 100 + 50.5 + 0 + 0 = 150.50, as the text "20" and the missing amount count as
    // nothing. Sale b has no payment list at all and still gets a row, with $0.00.
    void dialogoListaMontosYMotivos()
    {
        Json pagos = Json::array();
        pagos.push_back(Json{{"metodo_pago", "efectivo"}, {"monto", 100}});
        pagos.push_back(Json{{"metodo_pago", "tarjeta"}, {"monto", 50.5}});
        pagos.push_back(Json{{"metodo_pago", "tarjeta"}, {"monto", "20"}}); // not a number: 0
        pagos.push_back(Json{{"metodo_pago", "tarjeta"}});
        ColaVentasService::encolar(fallida(QStringLiteral("a"), pagos));
        VentaPendiente sinPagos = fallida(QStringLiteral("b"));
        sinPagos.payload.erase("pagos");
        // Without a stored reason the row has no reason label, so two sales give only one.
        sinPagos.ultimoError.reset();
        ColaVentasService::encolar(sinPagos);

        VentasErrorBanner banner;
        QPointer<DialogoVentasConError> dialogo = banner.abrirDialogo();
        QVERIFY(dialogo->isVisible());
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("Ventas sin sincronizar"));
        QStringList montos;
        for (QLabel *l : dialogo->findChildren<QLabel *>(QStringLiteral("monto")))
            montos << l->text();
        QCOMPARE(montos, (QStringList{QStringLiteral("$150.50"), QStringLiteral("$0.00")}));
        const QList<QLabel *> motivos =
            dialogo->findChildren<QLabel *>(QStringLiteral("ultimoError"));
        QCOMPARE(motivos.size(), 1);
        QCOMPARE(motivos[0]->text(), *fallida(QStringLiteral("a")).ultimoError);
        // Plain text keeps markup in a server's message from being rendered.
        QCOMPARE(motivos[0]->textFormat(), Qt::PlainText);
        bool hayFecha = false;
        for (QLabel *l : dialogo->findChildren<QLabel *>())
            hayFecha = hayFecha || l->text() == QStringLiteral("01/03/2025 10:05");
        QVERIFY(hayFecha);
        QVERIFY(dialogo->findChild<QScrollArea *>()->height() <= 320);
        dialogo->reject();
    }

    void reintentoExitosoCierraTodo()
    {
        ColaVentasService::encolar(fallida(QStringLiteral("a")));
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("b")));
        // The delay keeps the run in flight while the busy state is checked right after the click.
        _cola->responder("POST", "/ventas",
                             Respuesta::json(ventaCreadaDePrueba(), 201).conDemora(200ms));
        VentasErrorBanner banner;
        banner.show();
        QVERIFY(banner.isVisible());
        QPointer<DialogoVentasConError> dialogo = banner.abrirDialogo();
        // Both pointers are taken now because the label searched for is gone once the retry
        // starts.
        QPushButton *reintentar = boton(dialogo, QStringLiteral("Reintentar sincronización"));
        QPushButton *cerrar = boton(dialogo, QStringLiteral("Cerrar"));
        QVERIFY(reintentar && cerrar);

        reintentar->click();
        QVERIFY(dialogo->reintentando());
        QCOMPARE(reintentar->text(), QStringLiteral("Reintentando..."));
        QVERIFY(!reintentar->isEnabled());
        QVERIFY(!cerrar->isEnabled());

        // The dialog may be deleted when it closes; the QPointer then turns null, which counts as
        // closed too.
        QTRY_VERIFY_WITH_TIMEOUT(!dialogo || !dialogo->isVisible(), 30000);
        QVERIFY(!banner.isVisible());
        // The pending sale went with the same run.
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 2);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
    }

    // A rejected retry leaves the sale in the queue and the dialog open. The stored reason starts
    // out ending in "Error: x", so finding "Folio duplicado" at the end shows that the label
    // carries the new answer.
    void reintentoFallidoMuestraLosNuevosMotivos()
    {
        ColaVentasService::encolar(fallida(QStringLiteral("a")));
        _cola->responder("POST", "/ventas",
                             Respuesta::error(409, QStringLiteral("Folio duplicado")));
        VentasErrorBanner banner;
        QPointer<DialogoVentasConError> dialogo = banner.abrirDialogo();
        QSignalSpy redibujado(dialogo.data(), &DialogoVentasConError::redibujado);
        boton(dialogo, QStringLiteral("Reintentar sincronización"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialogo->reintentando(), 30000);

        QVERIFY(dialogo->isVisible());
        QVERIFY(boton(dialogo, QStringLiteral("Cerrar"))->isEnabled());
        const QList<QLabel *> motivos =
            dialogo->findChildren<QLabel *>(QStringLiteral("ultimoError"));
        // One label, not two: the new reason takes the old one's place.
        QCOMPARE(motivos.size(), 1);
        QVERIFY2(motivos[0]->text().endsWith(QStringLiteral("Folio duplicado")),
                 qPrintable(motivos[0]->text()));
        QCOMPARE(banner.cantidad(), 1);
        dialogo->reject();
    }

    // The dialog can be opened with an empty queue, and then shows a message in place of the list.
    void sinVentasConErrorElDialogoLoDice()
    {
        VentasErrorBanner banner;
        QPointer<DialogoVentasConError> dialogo = banner.abrirDialogo();
        auto *texto = dialogo->findChild<QLabel *>(QStringLiteral("sinVentas"));
        QVERIFY(texto);
        QCOMPARE(texto->text(), QStringLiteral("Ya no quedan ventas con error."));
        dialogo->reject();
    }
};

TOVARAL_PRUEBA(TstVentasErrorBanner)
#include "tst_ventas_error_banner.moc"
