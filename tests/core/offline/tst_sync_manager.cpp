#include "con_cola_ventas.h"
#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/plataforma/caja_clave_valor.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "servidor_falso.h"
#include "ventas_de_prueba.h"
#include "registro_pruebas.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

namespace {

const QString kA = QStringLiteral("0a7d5d1e-0000-4000-8000-00000000000a");
const QString kB = QStringLiteral("0b7d5d1e-0000-4000-8000-00000000000b");
const QString kC = QStringLiteral("0c7d5d1e-0000-4000-8000-00000000000c");

Respuesta aceptada()
{
    return Respuesta::json(ventaCreadaDePrueba(), 201);
}

} // namespace

class TstSyncManager : public QObject
{
    Q_OBJECT

    ConColaVentas _cola;

    // Made in the order C, A, B: unlike their keys.
    void encolarTres()
    {
        const QDateTime inicio = QDateTime::currentDateTime().addSecs(-60);
        int segundo = 0;
        for (const QString &id : {kC, kA, kB}) {
            VentaPendiente venta = ventaDePrueba(id);
            venta.creadoEn = inicio.addSecs(++segundo);
            ColaVentasService::encolar(venta);
        }
    }

private slots:
    void init() { QVERIFY(_cola.iniciar()); }
    void cleanup() { _cola.terminar(); }

    void corridaConUnaRechazada()
    {
        encolarTres();
        const QMap<QString, QByteArray> guardadas = entradasGuardadas();
        _cola->encolar(
            "POST", "/ventas",
            {aceptada(), Respuesta::error(422, QStringLiteral("Stock insuficiente")), aceptada()});
        QSignalSpy avisos(&syncManager(), &SyncManager::cambiado);

        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 2);
        QCOMPARE(avisos.count(), 2);
        QVERIFY(!syncManager().sincronizando());

        // Replayed in the order they were made, each body exactly the payload text stored.
        const QList<Solicitud> enviadas = _cola->solicitudesA("/ventas", "POST");
        QCOMPARE(enviadas.size(), 3);
        const QStringList orden{kC, kA, kB};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(enviadas[i].cuerpo, textoPayload(guardadas.value(orden[i])));

        const QList<VentaPendiente> quedan = ColaVentasService::obtenerPendientes();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan[0].idVentaLocal, kA);
        QCOMPARE(quedan[0].estado, QStringLiteral("error"));
        QCOMPARE(
            quedan[0].ultimoError,
            QStringLiteral("POST /ventas: respuesta con error (HTTP 422)\nError: "
                           "NetworkException(TipoErrorRed.errorValidacion): Stock insuficiente"));
        QCOMPARE(serializarJson(quedan[0].payload), textoPayload(guardadas.value(kA)));

        // The failed sale goes again with the next run and leaves once the server takes it.
        _cola->encolar("POST", "/ventas", aceptada());
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
        QCOMPARE(_cola->solicitudesA("/ventas", "POST").last().cuerpo,
                 textoPayload(guardadas.value(kA)));
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(avisos.count(), 4);
    }

    void colaVaciaNoAvisaANadie()
    {
        QSignalSpy avisos(&syncManager(), &SyncManager::cambiado);
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        QCOMPARE(avisos.count(), 0);
        QCOMPARE(_cola->total(), 0);
    }

    void unaCorridaALaVez()
    {
        encolarTres();
        _cola->responder("POST", "/ventas", aceptada().conDemora(300ms));
        syncManager().iniciar();
        QSignalSpy avisos(&syncManager(), &SyncManager::cambiado);
        // iniciar started a run: the queue was not empty and the connection is up.
        QTRY_VERIFY(syncManager().sincronizando());
        QVERIFY(_cola->esperarSolicitudes(1));

        // A second start, and the connection dropping and coming back, start nothing more.
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        connectionStatus().marcarDesconectado();
        connectionStatus().marcarConectado();
        ColaVentasService::encolar(ventaDePrueba(QStringLiteral("zz-durante-la-corrida")));

        QTRY_VERIFY_WITH_TIMEOUT(!syncManager().sincronizando(), 30000);
        QCOMPARE(avisos.count(), 1); // the end of the run; its start came before the spy
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 3);
        // A sale queued during the run waits for the next one.
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
    }

    void sinConexionLuegoConConexion()
    {
        _cola->responder("POST", "/ventas", aceptada());
        connectionStatus().marcarDesconectado();
        ColaVentasService::encolar(ventaDePrueba(kA));
        QSignalSpy avisos(&syncManager(), &SyncManager::cambiado);
        syncManager().iniciar(); // offline: waits for the connection
        QVERIFY(esperarCalma()); // in which nothing is sent
        QCOMPARE(avisos.count(), 0);

        connectionStatus().marcarConectado();
        QTRY_COMPARE(avisos.count(), 2);
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);

        // After detener the status is no longer followed.
        syncManager().detener();
        ColaVentasService::encolar(ventaDePrueba(kB));
        connectionStatus().marcarDesconectado();
        connectionStatus().marcarConectado();
        QVERIFY(esperarCalma()); // in which nothing is sent
        QCOMPARE(avisos.count(), 2);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
    }

    void iniciarEnviaLoQueDejoUnaEjecucionAnterior()
    {
        encolarTres();
        // The app closed with the sales still queued and starts again, online.
        ColaVentasService::cerrar();
        ColaVentasService::inicializar();
        _cola->responder("POST", "/ventas", aceptada());
        syncManager().iniciar();
        QTRY_COMPARE_WITH_TIMEOUT(ColaVentasService::cantidadPendientes(), 0, 30000);
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 3);
    }

    // Answered 2xx, the server holds the sale even when its answer cannot be read: the entry
    // leaves the queue instead of being sent again at every reconnection.
    void respuestaIlegibleSacaLaVentaDeLaCola_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("html") << QByteArray("<html><body>Portal</body></html>");
        QTest::newRow("truncada") << QByteArray(R"({"id_venta":"v-1","folio":)");
        QTest::newRow("folio como texto")
            << QByteArray(R"({"id_venta":"v-1","folio":"siete","total":"x"})");
    }
    void respuestaIlegibleSacaLaVentaDeLaCola()
    {
        QFETCH(QByteArray, cuerpo);
        ColaVentasService::encolar(ventaDePrueba(kA));
        _cola->responder("POST", "/ventas", Respuesta::cruda(cuerpo, "application/json", 201));
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 1);
    }

    // A server that trickles its answer cannot hold the run: it ends by the overall deadline
    // and the next run can start.
    void respuestaQueGoteaNoDejaLaCorridaColgada()
    {
        ColaVentasService::encolar(ventaDePrueba(kA));
        ApiService::establecerTiemposPorDefectoParaPruebas(5s, 300ms);
        ApiService::establecerPlazoTotalParaPruebas(1s);
        _cola->encolar("POST", "/ventas", Respuesta::gotea(100ms));
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        QVERIFY(!syncManager().sincronizando());
        // Cut after it was sent: it may be at the server, so it waits for the next run.
        QVERIFY(ColaVentasService::obtenerConError().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
        _cola->responder("POST", "/ventas", aceptada());
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
    }

    // Sent and applied, then no answer: the sale is not failed but waits for the next run,
    // which settles it; the server, keyed by "id_venta_local", ends with one sale.
    void ventaSinRespuestaSigueEnLaCola()
    {
        ColaVentasService::encolar(ventaDePrueba(kA));
        auto guardadas = std::make_shared<QSet<QString>>();
        _cola->responderCon("POST", "/ventas", [guardadas](const Solicitud &solicitud) {
            if (solicitud.json)
                guardadas->insert(
                    QString::fromStdString(solicitud.json->value("id_venta_local", std::string())));
            return aceptada();
        });
        _cola->fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 1);
        QCOMPARE(*guardadas, QSet<QString>{kA});
        const QList<VentaPendiente> quedan = ColaVentasService::obtenerPendientes();
        QCOMPARE(quedan.size(), 1);
        QCOMPARE(quedan[0].idVentaLocal, kA);
        QVERIFY(quedan[0].estado != u"error");
        QVERIFY(ColaVentasService::obtenerConError().isEmpty());

        _cola->fijarEntrega(ServidorFalso::Entrega::normal);
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 2);
        QCOMPARE(*guardadas, QSet<QString>{kA});
    }

    // A redirect says nothing of what became of the sale: it stays queued under its id, not
    // failed, the run tells nobody it was accepted, and the next run sends it again once, under
    // the same id.
    void redireccionDejaLaVentaEnLaCola()
    {
        ColaVentasService::encolar(ventaDePrueba(kA));
        _cola->encolar("POST", "/ventas", Respuesta::vacia(307));
        _cola->responder("POST", "/ventas", aceptada());
        QSignalSpy aceptadas(&syncManager(), &SyncManager::ventaAceptada);
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        QVERIFY(ColaVentasService::obtenerConError().isEmpty());
        QCOMPARE(ColaVentasService::cantidadPendientes(), 1);
        QCOMPARE(aceptadas.count(), 0);

        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 1);
        QCOMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(aceptadas.count(), 1);
        QCOMPARE(aceptadas.first().first().toString(), kA);
        const QList<Solicitud> enviadas = _cola->solicitudesA("/ventas", "POST");
        QCOMPARE(enviadas.size(), 2);
        for (const Solicitud &enviada : enviadas)
            QCOMPARE(enviada.json->at("id_venta_local").get<std::string>(), kA.toStdString());
    }

    // A queued sale while no request goes out: the probe asks until the server answers (the
    // first probe meets a 503), then the queue replays, once.
    void elSondeoEnviaLaColaSinOtraPeticion()
    {
        SyncManager::establecerSondeoParaPruebas(20ms);
        const auto restaurar = qScopeGuard([] { SyncManager::establecerSondeoParaPruebas(5s); });
        ColaVentasService::encolar(ventaDePrueba(kA));
        connectionStatus().marcarDesconectado();
        _cola->encolar("GET", "/auth/me", Respuesta::error(503, QStringLiteral("x")));
        _cola->responder("GET", "/auth/me", Respuesta::json(Json::object()));
        _cola->responder("POST", "/ventas", aceptada());

        syncManager().iniciar(); // offline: nothing is sent, the probe is due
        QCOMPARE(_cola->total(), 0);
        QVERIFY(syncManager().sondeoProgramado());

        QVERIFY(_cola->esperarRespuestas("/ventas", 1, "POST"));
        QTRY_COMPARE(ColaVentasService::cantidadPendientes(), 0);
        QCOMPARE(_cola->cuenta("/auth/me", "GET"), 2);
        QTRY_VERIFY(!syncManager().sondeoProgramado());
        QCOMPARE(_cola->cuenta("/ventas", "POST"), 1);
    }

    // A refused sale waits for the cashier, not for the server: no probe for it.
    void sinSondeoParaUnaVentaRechazada()
    {
        SyncManager::establecerSondeoParaPruebas(20ms);
        const auto restaurar = qScopeGuard([] { SyncManager::establecerSondeoParaPruebas(5s); });
        VentaPendiente venta = ventaDePrueba(kA);
        venta.estado = VentaPendiente::estadoError();
        ColaVentasService::encolar(venta);
        connectionStatus().marcarDesconectado();
        syncManager().iniciar();
        syncManager().vigilarCola();
        QVERIFY(syncManager().sondeoProgramado());
        QTRY_VERIFY(!syncManager().sondeoProgramado()); // it looked, found nothing to send
        QCOMPARE(_cola->total(), 0);
    }

    void textoDeFallaSinRespuesta()
    {
        ColaVentasService::encolar(ventaDePrueba(kA));
        ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada());
        QCOMPARE(esperar(syncManager().sincronizarPendientes()), 0);
        const QList<VentaPendiente> quedan = ColaVentasService::obtenerConError();
        QCOMPARE(quedan.size(), 1);
        QVERIFY2(
            quedan[0].ultimoError->startsWith(QStringLiteral("POST /ventas: error de conexión")),
            qPrintable(*quedan[0].ultimoError));
        QVERIFY(quedan[0].ultimoError->endsWith(
            QStringLiteral("\nError: NetworkException(TipoErrorRed.sinConexion): No se pudo "
                           "conectar con el servidor. Verifica que el servidor esté encendido e "
                           "intenta de nuevo.")));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstSyncManager)
#include "tst_sync_manager.moc"
