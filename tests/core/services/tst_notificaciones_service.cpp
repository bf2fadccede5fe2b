/*
 * These tests exercise the notification service over a real WebSocket to a local fake server. Some
 * check pure functions, for the socket address and for parsing a message; the others follow a
 * connection through token lookup, handshake, incoming frames, loss, retry and shutdown. A token
 * is put in the secret store, conectar() is awaited, and the server then sends frames or closes
 * the socket. Since the service works asynchronously, the tests poll for a state before they act
 * on it, and wait for a calm period before claiming that nothing more happened.
 */
#include "con_servidor.h"
#include "core/network/transporte_http.h"
#include "core/services/notificaciones_service.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QSignalSpy>
#include <QTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;

// Lets the notification travel inside a QVariant, which is how QSignalSpy stores signal arguments.
// The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tvx::NotificacionTiempoReal)

class TstNotificacionesService : public QObject
{
    Q_OBJECT

private:
    ConServidor _servidor;

    // Stores the token under the key auth_token and waits for the write to finish, so a connection
    // attempt made afterwards finds it.
    void guardarToken(const QString &token)
    {
        esperar(_servidor.entorno().secretos().escribir(QStringLiteral("auth_token"), token));
    }

private slots:
    void initTestCase()
    {
        // Registered before any spy is created, so the spies can record the signal's argument.
        qRegisterMetaType<NotificacionTiempoReal>();
        // The retry wait is a static setting that holds for all service objects, so once is
        // enough. A short wait keeps the reconnection tests quick.
        NotificacionesService::establecerEsperaReintentoParaPruebas(300ms);
    }

    void init() { QVERIFY(_servidor.iniciar()); }

    void cleanup() { _servidor.terminar(); }

    // https becomes wss and http becomes ws; host and port are kept, while a path such as /api is
    // replaced, not extended. In the last row the reserved characters of the token are escaped, +
    // as %2B and & as %26, or the server would read a different token or an extra parameter.
    void direccion_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("https con puerto y ruta") << "https://h:8443/api"
                                                 << "abc"
                                                 << "wss://h:8443/ws/notificaciones?token=abc";
        QTest::newRow("http sin puerto") << "http://servidor.local"
                                         << "abc"
                                         << "ws://servidor.local/ws/notificaciones?token=abc";
        QTest::newRow("token con caracteres de consulta")
            << "http://127.0.0.1:8000/"
            << "a+b&c=d e/"
            << "ws://127.0.0.1:8000/ws/notificaciones?token=a%2Bb%26c%3Dd%20e%2F";
    }

    void direccion()
    {
        QFETCH(QString, base);
        QFETCH(QString, token);
        QFETCH(QString, esperada);
        const QUrl uri = NotificacionesService::construirUri(QUrl(base), token);
        // The fully encoded form is compared, as the default one may show some escapes decoded and
        // hide a mistake.
        QCOMPARE(uri.toString(QUrl::FullyEncoded), esperada);
    }

    // Type and title are lenient: the number 5 becomes "5", and a null or missing text becomes
    // empty. The datos field is strict: null or absent is fine, but plain text there rejects the
    // message. The text columns of invalid rows are not looked at.
    void mensaje_data()
    {
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("detalle");
        QTest::newRow("completo")
            << R"({"tipo":"stock_critico","titulo":"Stock","detalle":"Quedan 2","datos":{"id":1}})"
            << true << "stock_critico"
            << "Stock"
            << "Quedan 2";
        QTest::newRow("sin detalle") << R"({"tipo":"venta","titulo":"T"})" << true << "venta"
                                     << "T"
                                     << "";
        QTest::newRow("numero y nulos") << R"({"tipo":5,"titulo":null,"datos":null})" << true << "5"
                                        << ""
                                        << "";
        QTest::newRow("datos de texto") << R"({"tipo":"x","datos":"abc"})" << false << ""
                                        << ""
                                        << "";
        QTest::newRow("lista") << R"([{"tipo":"x"}])" << false << ""
                               << ""
                               << "";
        QTest::newRow("no es json") << "hola" << false << ""
                                    << ""
                                    << "";
        QTest::newRow("json roto") << R"({"tipo":)" << false << ""
                                   << ""
                                   << "";
    }

    void mensaje()
    {
        QFETCH(QString, mensaje);
        QFETCH(bool, valido);
        const auto notificacion = NotificacionTiempoReal::desdeMensaje(mensaje);
        QCOMPARE(notificacion.has_value(), valido);
        // An invalid message gives an empty optional, which must not be dereferenced below.
        if (!valido)
            return;
        QTEST(notificacion->tipo, "tipo");
        QTEST(notificacion->titulo, "titulo");
        QTEST(notificacion->detalle, "detalle");
    }

    // Frames that are not a JSON object are dropped and the socket stays open.
    void recibeYFiltraMarcos()
    {
        guardarToken(QStringLiteral("tok-1"));
        NotificacionesService servicio;
        // The spy is attached before connecting, so an early notification would be counted too.
        QSignalSpy recibidas(&servicio, &NotificacionesService::notificacion);
        esperar(servicio.conectar());
        QVERIFY(_servidor->esperarWebSockets(1));
        QCOMPARE(_servidor->tokensWebSocket(), QStringList{QStringLiteral("tok-1")});
        // Named like every request, so the server's list of sessions tells this PC apart.
        QCOMPARE(_servidor->ultima().encabezado("User-Agent"), agenteUsuario());
        // The server can see the handshake before the client has finished it, so the client's own
        // state is awaited as well.
        QTRY_VERIFY(servicio.conectado());

        // This frame holds a perfectly good object and is dropped just for being binary; only text
        // frames are notified.
        _servidor->enviarBinario(QByteArrayLiteral("{\"tipo\":\"binario\"}"));
        _servidor->enviarTexto(QStringLiteral("no es json"));
        _servidor->enviarTexto(QStringLiteral("[1,2]"));
        // The valid message goes last. A WebSocket keeps the order of its frames, so once this one
        // arrives the earlier ones have reached the service too.
        _servidor->enviarJson(Json{{"tipo", "stock_critico"},
                                   {"titulo", "Stock crítico"},
                                   {"detalle", "Balata delantera: 1 pieza"},
                                   {"datos", {{"id_producto", 4}}}});
        QTRY_COMPARE(recibidas.count(), 1);
        const auto n = recibidas.at(0).at(0).value<NotificacionTiempoReal>();
        QCOMPARE(n.tipo, QStringLiteral("stock_critico"));
        QCOMPARE(n.titulo, QStringLiteral("Stock crítico"));
        QCOMPARE(n.detalle, QStringLiteral("Balata delantera: 1 pieza"));
        QVERIFY(esperarCalma()); // the two bad messages before it must not turn up late
        QCOMPARE(recibidas.count(), 1);
        QVERIFY(servicio.conectado());
        QCOMPARE(_servidor->webSocketsAbiertos(), 1);
    }

    // A close by the server leads to a new attempt after the wait, carrying the token read anew.
    void reconectaTrasCierre()
    {
        guardarToken(QStringLiteral("viejo"));
        NotificacionesService servicio;
        esperar(servicio.conectar());
        QVERIFY(_servidor->esperarWebSockets(1));
        QTRY_VERIFY(servicio.conectado());

        // The new token is stored before the close, so it is in place whenever the retry reads it.
        // A service that remembered the first token would send "viejo" again.
        guardarToken(QStringLiteral("renovado"));
        _servidor->cerrarWebSockets();
        QTRY_VERIFY(servicio.reintentoPendiente());
        // While the retry is pending no second handshake may have been made, which shows that the
        // service waits before it tries again.
        QCOMPARE(_servidor->tokensWebSocket().size(), 1);
        QTRY_COMPARE(_servidor->tokensWebSocket().size(), 2);
        QCOMPARE(_servidor->tokensWebSocket().last(), QStringLiteral("renovado"));
        QTRY_VERIFY(servicio.conectado());
    }

    // A refused handshake is retried like a dropped connection.
    void reintentaTrasRechazo()
    {
        guardarToken(QStringLiteral("t"));
        // The queued answer serves one request only: the first handshake gets the 403 and the next
        // one is accepted, hence the two requests counted at the end.
        _servidor->encolar("GET", "/ws/notificaciones",
                           Respuesta::error(403, QStringLiteral("no")));
        NotificacionesService servicio;
        esperar(servicio.conectar());
        QTRY_VERIFY(servicio.reintentoPendiente());
        QVERIFY(_servidor->esperarWebSockets(1));
        QCOMPARE(_servidor->cuenta("/ws/notificaciones"), 2);
    }

    // A missing token is not an error: conectar() finishes normally and leaves a retry pending.
    void sinTokenReintentaHastaTenerlo()
    {
        NotificacionesService servicio;
        esperar(servicio.conectar());
        QVERIFY(servicio.reintentoPendiente());
        // The retry runs, finds no token, sends nothing and waits again.
        QSignalSpy reintentos(servicio.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly),
                              &QTimer::timeout);
        // The limit is far above the 300 ms retry wait and only bounds a slow machine.
        QVERIFY(reintentos.wait(10000));
        // The retry is polled for because the token lookup that follows the timeout may take a
        // moment before the timer is started again.
        QTRY_VERIFY(servicio.reintentoPendiente());
        QCOMPARE(_servidor->total(), 0);
        // From here on the pending retry must do the work alone, as conectar() is not called a
        // second time.
        guardarToken(QStringLiteral("llego"));
        QVERIFY(_servidor->esperarWebSockets(1));
        QCOMPARE(_servidor->tokensWebSocket(), QStringList{QStringLiteral("llego")});
    }

    void desconectarCancelaElReintento()
    {
        guardarToken(QStringLiteral("t"));
        NotificacionesService servicio;
        esperar(servicio.conectar());
        QVERIFY(_servidor->esperarWebSockets(1));
        // The close comes first so that there is a pending retry for desconectar() to cancel; on
        // an open socket the test would not cover that.
        _servidor->cerrarWebSockets();
        QTRY_VERIFY(servicio.reintentoPendiente());
        servicio.desconectar();
        // No retry is left to fire.
        QVERIFY(!servicio.reintentoPendiente());
        QVERIFY(esperarCalma());
        // The one request is the first connection.
        QCOMPARE(_servidor->cuenta("/ws/notificaciones"), 1);
    }

    // After dispose the socket is closed, nothing reconnects and nothing more is notified.
    void disposeCierraTodo()
    {
        guardarToken(QStringLiteral("t"));
        NotificacionesService servicio;
        QSignalSpy recibidas(&servicio, &NotificacionesService::notificacion);
        esperar(servicio.conectar());
        QVERIFY(_servidor->esperarWebSockets(1));
        QTRY_VERIFY(servicio.conectado());
        servicio.dispose();
        // Closing needs an exchange with the server, so its count of open sockets drops a little
        // after dispose() returns.
        QTRY_COMPARE(_servidor->webSocketsAbiertos(), 0);
        // Connecting after dispose() must still complete, without an error and without a request:
        // the count below stays at the one handshake made before.
        esperar(servicio.conectar());
        // A disposed service neither reconnects nor keeps a retry to fire.
        QVERIFY(!servicio.reintentoPendiente());
        QVERIFY(esperarCalma());
        QCOMPARE(_servidor->cuenta("/ws/notificaciones"), 1);
        QCOMPARE(recibidas.count(), 0);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstNotificacionesService)
#include "tst_notificaciones_service.moc"
