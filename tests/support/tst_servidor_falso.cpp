/*
 * Checks the scriptable server that stands in for the backend, together with the token and sales
 * fakes attached to it. A test that needs a server starts its own, scripts the answers, drives it
 * with real Qt clients, and then compares what the client got with what the server recorded. Both
 * ends run on one thread, so waiting for an answer has to keep the event loop turning, through
 * signal spies, QTRY checks or QCoro::waitFor; a blocking wait would stop the server as well. The
 * discount and refund tests need no server and call the arithmetic directly with rows of numbers.
 */
#include "servidor_falso.h"
#include "tokens_falsos.h"
#include "ventas_falsas.h"
#include "registro_pruebas.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Waits for a reply generously; the reply is deleted with the returned pointer.
std::unique_ptr<QNetworkReply> esperar(QNetworkReply *reply)
{
    // Ownership is taken before the wait, so the reply is freed on every way out.
    std::unique_ptr<QNetworkReply> propio(reply);
    // A spy sees only later signals. For a reply that has already finished, the wait would run its
    // full 30 seconds for nothing.
    if (!reply->isFinished()) {
        QSignalSpy terminado(reply, &QNetworkReply::finished);
        // The result is not looked at: on a timeout the reply comes back unfinished, and the
        // caller's own checks have to show it.
        terminado.wait(30000);
    }
    return propio;
}

// An answer reduced to what the tests compare. estado stays 0 when no HTTP status arrived, and
// cuerpo is a null Json when the body was empty.
struct Contestacion
{
    int estado = 0;
    Json cuerpo;
};

// Makes one whole round trip with a client of its own, so no connection is carried over from one
// call to the next. An empty token sends no Authorization header at all, which is how the tests
// ask as an unknown user.
Contestacion enviar(ServidorFalso &servidor, const QByteArray &metodo, const QString &ruta,
                    const std::optional<Json> &cuerpo = std::nullopt, const QByteArray &token = {})
{
    QNetworkAccessManager cliente;
    QNetworkRequest solicitud(servidor.url(ruta));
    solicitud.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (!token.isEmpty())
        solicitud.setRawHeader("Authorization", "Bearer " + token);
    // The optional tells "no body" from a JSON null, which would be sent as text. The reply is
    // declared after the client and so dies before it; the other way round, the client would
    // delete its child reply first and the pointer would delete it again.
    auto reply = esperar(cliente.sendCustomRequest(
        solicitud, metodo, cuerpo ? serializarJson(*cuerpo) : QByteArray()));
    const QByteArray datos = reply->readAll();
    // Empty text is not valid JSON, so it never reaches the parser.
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            datos.isEmpty() ? Json() : parsearJson(datos)};
}

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the test of the same name.
class TstServidorFalso : public QObject
{
    Q_OBJECT
private slots:
    void registraLoQueEnviaElCliente_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("GET sin cuerpo") << QByteArray("GET") << QByteArray();
        // The keys go out of alphabetical order on purpose: the test checks that z is still the
        // first one after parsing.
        QTest::newRow("GET con cuerpo") << QByteArray("GET") << QByteArray(R"({"z":1,"a":2})");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"z":1,"a":[true,null]})");
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray(R"({"motivo":"ñandú"})");
        // 3 << 20 is 3145728 bytes.
        const QByteArray grande = QByteArray(3 << 20, 'x'); // arrives in many reads
        QTest::newRow("POST grande")
            << QByteArray("POST") << QByteArray("{\"z\":\"" + grande + "\"}");
    }
    void registraLoQueEnviaElCliente()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, cuerpo);
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder(metodo, Ruta::prefijo("/ventas/"),
                           Respuesta::json(Json{{"ok", true}}).conEncabezado("X-Prueba", "1"));

        // The escaped slash must stay escaped in the recorded path. Decoded, the single segment
        // emp%2F1 would become two.
        QUrl url = servidor.url(QStringLiteral("/ventas/emp%2F1"));
        // dias appears twice. The record keeps both pairs in the order sent, and the lookup by
        // name gives the first, 30; the escaped space is decoded, unlike the path.
        url.setQuery(QStringLiteral("dias=30&limit=50&texto=hola%20mundo&dias=7"));
        QNetworkRequest solicitud(url);
        solicitud.setRawHeader("Authorization", "Bearer abc");
        solicitud.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkAccessManager cliente;
        auto reply = esperar(cliente.sendCustomRequest(solicitud, metodo, cuerpo));

        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->rawHeader("X-Prueba"), QByteArray("1"));
        QCOMPARE(parsearJson(reply->readAll()), (Json{{"ok", true}}));

        QCOMPARE(servidor.total(), 1);
        // This refers to the server's own record, so the count is checked first: with nothing
        // recorded there would be no last request.
        const Solicitud &s = servidor.ultima();
        QCOMPARE(s.metodo, metodo);
        QCOMPARE(s.ruta, QStringLiteral("/ventas/emp%2F1"));
        const QList<QPair<QString, QString>> consulta{{u"dias"_s, u"30"_s},
                                                      {u"limit"_s, u"50"_s},
                                                      {u"texto"_s, u"hola mundo"_s},
                                                      {u"dias"_s, u"7"_s}};
        QCOMPARE(s.consulta, consulta);
        QCOMPARE(s.valorConsulta(u"dias"_s), std::optional<QString>(u"30"_s));
        // Sent as Authorization and looked up in lower case, since header names do not depend on
        // case.
        QCOMPARE(s.encabezado("authorization"), QByteArray("Bearer abc"));
        QCOMPARE(s.cuerpo, cuerpo);
        // json is set only when a body came, so a bare GET has none.
        QCOMPARE(s.json.has_value(), !cuerpo.isEmpty());
        if (s.json) {
            QCOMPARE(*s.json, parsearJson(cuerpo));
            // An object that sorted its keys would start with a in the rows that have z, so this
            // shows that the order of sending is kept.
            QCOMPARE(deStd(s.json->begin().key()), s.json->contains("z") ? u"z"_s : u"motivo"_s);
        }
    }

    // A coroutine client and the server share the test's loop; the client awaits a delayed answer.
    void clienteConCorrutinas()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("GET", "/auth/me",
                           Respuesta::json(Json{{"id_usuario", "7"}}).conDemora(200ms));
        QNetworkAccessManager cliente;
        // The coroutine reaches its captures through the lambda object, so the lambda must outlive
        // the task. It is a named local here for that reason, and waitFor finishes the task before
        // it goes away.
        const auto pedir = [&]() -> QCoro::Task<QByteArray> {
            std::unique_ptr<QNetworkReply> reply(
                co_await cliente.get(QNetworkRequest(servidor.url(u"/auth/me"_s))));
            co_return reply->readAll();
        };
        // waitFor turns the event loop until the task ends, which lets the server's 200 ms delay
        // expire on the same thread.
        QCOMPARE(QCoro::waitFor(pedir()), QByteArray(R"({"id_usuario":"7"})"));
    }

    void distingueLasTresFallasDeConexion_data()
    {
        // caso is the index into the urls array of the test, so the rows and that array must keep
        // the same order.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QNetworkReply::NetworkError>("esperado");
        QTest::newRow("nunca responde") << 0 << QNetworkReply::OperationCanceledError;
        QTest::newRow("cierra sin responder") << 1 << QNetworkReply::RemoteHostClosedError;
        QTest::newRow("puerto rechazado") << 2 << QNetworkReply::ConnectionRefusedError;
    }
    void distingueLasTresFallasDeConexion()
    {
        QFETCH(int, caso);
        QFETCH(QNetworkReply::NetworkError, esperado);
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("GET", "/nunca", Respuesta::nuncaResponde());
        servidor.responder("GET", "/cierra", Respuesta::cierraConexion());
        const QUrl urls[] = {servidor.url(u"/nunca"_s), servidor.url(u"/cierra"_s),
                             ServidorFalso::urlRechazada()};

        QNetworkRequest solicitud(urls[caso]);
        // The first case rests on this limit: after 300 ms without data Qt cancels the request,
        // giving OperationCanceledError. The other two fail by themselves.
        solicitud.setTransferTimeout(300);
        QNetworkAccessManager cliente;
        auto reply = esperar(cliente.get(solicitud));
        QCOMPARE(reply->error(), esperado);
        // In none of the three did an HTTP answer arrive, so the attribute is absent, not merely
        // zero.
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }

    // Follows the order in which answers are chosen. For GET /productos/7 the queue gives 503 and
    // then 202; once it is empty, the lasting GET handler answers 200. PUT has no answer of its
    // own and falls to the "*" one, 204. The path /productos/x fails the digits pattern and gets
    // the 404.
    void colaLuegoRespuestaDuraderaLuego404()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("*", Ruta::regex("^/productos/\\d+$"), Respuesta::vacia(204));
        // Split at the slashes, "/productos/8" gives an empty section 0, "productos" as section 1
        // and "8" as section 2, which becomes the id.
        servidor.responderCon("GET", Ruta::regex("^/productos/\\d+$"), [](const Solicitud &s) {
            return Respuesta::json(Json{{"id", aStd(s.ruta.section(u'/', 2))}});
        });
        servidor.encolar("GET", Ruta::regex("^/productos/\\d+$"),
                         {Respuesta::error(503, u"ocupado"_s), Respuesta::vacia(202)});

        QNetworkAccessManager cliente;
        const auto pedir = [&](const QByteArray &metodo, const QString &ruta) {
            auto reply =
                esperar(cliente.sendCustomRequest(QNetworkRequest(servidor.url(ruta)), metodo));
            return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->readAll());
        };
        QCOMPARE(pedir("GET", u"/productos/7"_s).first, 503);
        QCOMPARE(pedir("GET", u"/productos/7"_s).first, 202);
        QCOMPARE(pedir("GET", u"/productos/8"_s), qMakePair(200, QByteArray(R"({"id":"8"})")));
        QCOMPARE(pedir("PUT", u"/productos/8"_s).first, 204);
        QCOMPARE(pedir("GET", u"/productos/x"_s),
                 qMakePair(404, QByteArray(R"({"detail":"not scripted"})")));
        // The unscripted request counts too: three GETs with a number, one PUT and the 404 make
        // five.
        QCOMPARE(servidor.cuenta(Ruta::prefijo("/productos/")), 5);
        QCOMPARE(servidor.cuenta("/productos/8", "GET"), 1);
        // All five are already recorded, so even a limit of 1 ms is enough.
        QVERIFY(servidor.esperarSolicitudes(5, 1ms));
        servidor.limpiarRegistro();
        QCOMPARE(servidor.total(), 0);
    }

    // A delayed answer must not hold up the loop: a later request is answered first.
    void unaDemoraNoDetieneAlServidor()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("GET", "/lento", Respuesta::json(Json{{"lento", true}}).conDemora(3s));
        servidor.responder("GET", "/rapido", Respuesta::json(Json{{"lento", false}}));

        // Both spies exist before the first request, so they hold the complete order of arrivals
        // and answers.
        QSignalSpy recibidas(&servidor, &ServidorFalso::solicitudRecibida);
        QSignalSpy enviadas(&servidor, &ServidorFalso::respuestaEnviada);
        QNetworkAccessManager cliente;
        std::unique_ptr<QNetworkReply> lento(
            cliente.get(QNetworkRequest(servidor.url(u"/lento"_s))));
        // The quick request may leave only after the slow one has been recorded; otherwise the
        // order of arrival checked below would be left to chance.
        QVERIFY(servidor.esperarSolicitudes(1));
        auto rapido = esperar(cliente.get(QNetworkRequest(servidor.url(u"/rapido"_s))));
        QCOMPARE(rapido->error(), QNetworkReply::NoError);
        // The delay of 3 s is what gives room for this check: the quick answer has to be back well
        // before it ends.
        QVERIFY(!lento->isFinished());
        QCOMPARE(servidor.respondidas("/lento"), 0);
        QCOMPARE(servidor.respondidas("/rapido", "GET"), 1);
        QVERIFY(servidor.esperarRespuestas("/lento", 1));
        // release hands the reply over to esperar, whose returned pointer deletes it at the end of
        // this statement. lento is null from here on.
        esperar(lento.release());

        QCOMPARE(recibidas.size(), 2);
        QCOMPARE(recibidas[0], (QVariantList{QByteArray("GET"), u"/lento"_s}));
        QCOMPARE(recibidas[1], (QVariantList{QByteArray("GET"), u"/rapido"_s}));
        QCOMPARE(enviadas.size(), 2);
        // The arguments are method, path and status. Arrivals run slow, quick; answers run quick,
        // slow.
        QCOMPARE(enviadas[0].at(1).toString(), u"/rapido"_s);
        QCOMPARE(enviadas[1].at(1).toString(), u"/lento"_s);
        QCOMPARE(enviadas[1].at(2).toInt(), 200);
    }

    // Keep-alive: one client sends several requests in a row over its reused connections.
    void variasSolicitudesSeguidas()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responderCon("POST", "/eco", [](const Solicitud &s) {
            return Respuesta::cruda(s.cuerpo, "application/octet-stream");
        });
        QNetworkAccessManager cliente;
        QNetworkRequest solicitud(servidor.url(u"/eco"_s));
        solicitud.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        QList<QNetworkReply *> replies;
        // All twenty are queued before any wait. Qt opens at most six connections to one host by
        // default, so most of them have to travel over a connection that was already used.
        for (int i = 0; i < 20; ++i)
            replies.append(cliente.post(solicitud, QByteArray::number(i)));
        // Each reply must bring back its own number, so answers crossed between connections would
        // show. Later replies may finish while an earlier one is awaited, and esperar returns
        // those at once.
        for (int i = 0; i < 20; ++i) {
            auto reply = esperar(replies[i]);
            QCOMPARE(reply->readAll(), QByteArray::number(i));
        }
        QCOMPARE(servidor.total(), 20);
    }
    void registraLasPartesDeUnMultipart()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("POST", "/productos/importar", Respuesta::json(Json{{"creados", 2}}));

        // Bytes that look like a delimiter or a header end must survive inside a part.
        const QByteArray archivo = QByteArray("sku,nombre\r\n--x\r\n\r\n\0\xff", 22);
        // Qt reads the parts while it sends, so this object must outlive the transfer; it is
        // handed to the reply further down.
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart campo;
        campo.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QByteArray(R"(form-data; name="mapeo")"));
        // This part has neither a file name nor a content type, and the record must show both as
        // missing instead of filling in a default.
        campo.setBody(R"({"sku":0})");
        QHttpPart parteArchivo;
        parteArchivo.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QByteArray(R"(form-data; name="archivo"; filename="catálogo.csv")"));
        parteArchivo.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/csv"));
        parteArchivo.setBody(archivo);
        multipart->append(campo);
        multipart->append(parteArchivo);
        QNetworkAccessManager cliente;
        auto reply = esperar(
            cliente.post(QNetworkRequest(servidor.url(u"/productos/importar"_s)), multipart));
        // Makes the reply its owner, so the two are freed together.
        multipart->setParent(reply.get());
        QCOMPARE(reply->error(), QNetworkReply::NoError);

        const Solicitud &s = servidor.ultima();
        QCOMPARE(s.partes.size(), 2);
        QCOMPARE(s.partes[0].nombre, u"mapeo"_s);
        QVERIFY(!s.partes[0].nombreArchivo);
        QVERIFY(s.partes[0].tipoContenido.isEmpty());
        QCOMPARE(s.partes[0].datos, QByteArray(R"({"sku":0})"));
        // The lookup by name gives a pointer, which must be checked before its fields are read.
        const ParteRecibida *p = s.parte(u"archivo"_s);
        QVERIFY(p);
        QCOMPARE(p->nombreArchivo, std::optional<QString>(u"catálogo.csv"_s));
        QCOMPARE(p->tipoContenido, QByteArray("text/csv"));
        // Compares by length, not up to a zero byte: read as a C string, the content would end
        // after 19 of its 22 bytes.
        QCOMPARE(p->datos, archivo);
        QVERIFY(!s.json);
    }

    void tlsConCertificadoAutofirmado()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciarTls());
        servidor.responder("GET", "/auth/me", Respuesta::json(Json{{"id_usuario", "7"}}));
        QCOMPARE(servidor.url().scheme(), u"https"_s);

        QNetworkAccessManager cliente;
        // The default configuration does not know the self-signed certificate. The handshake fails
        // before any HTTP is sent, which is why the server has recorded nothing.
        auto rechazada = esperar(cliente.get(QNetworkRequest(servidor.url(u"/auth/me"_s))));
        QCOMPARE(rechazada->error(), QNetworkReply::SslHandshakeFailedError);
        QCOMPARE(servidor.total(), 0);

        // The same server works for a client that trusts its certificate.
        QNetworkRequest confiada(servidor.url(u"/auth/me"_s));
        QSslConfiguration configuracion = QSslConfiguration::defaultConfiguration();
        // Replaces the whole list of authorities, so for this request the server's certificate is
        // the only one accepted as a root.
        configuracion.setCaCertificates({ServidorFalso::certificado()});
        confiada.setSslConfiguration(configuracion);
        QNetworkAccessManager otroCliente; // a client keeps its connection's first TLS settings
        auto aceptada = esperar(otroCliente.get(confiada));
        QCOMPARE(aceptada->error(), QNetworkReply::NoError);
        QCOMPARE(aceptada->readAll(), QByteArray(R"({"id_usuario":"7"})"));
        QCOMPARE(servidor.total(), 1);
    }

    void webSocketDeNotificaciones()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        QUrl url = servidor.urlWs();
        url.setQuery(u"token=abc"_s);
        QWebSocket ws;
        // The spies are set up before open, so no early signal is missed.
        QSignalSpy conectado(&ws, &QWebSocket::connected);
        QSignalSpy texto(&ws, &QWebSocket::textMessageReceived);
        QSignalSpy binario(&ws, &QWebSocket::binaryMessageReceived);
        QSignalSpy desconectado(&ws, &QWebSocket::disconnected);
        ws.open(url);
        QVERIFY(conectado.wait(10000));
        // The client's connected signal says nothing about the server's end. A message sent before
        // the server counts the socket as open could reach nobody.
        QVERIFY(servidor.esperarWebSockets(1));
        QCOMPARE(servidor.tokensWebSocket(), QStringList{u"abc"_s});
        // The upgrade request goes into the same record as ordinary ones.
        QCOMPARE(servidor.ultima().ruta, u"/ws/notificaciones"_s);

        const Json aviso{{"tipo", "venta"}, {"titulo", "Venta sincronizada"}, {"detalle", "ñ"}};
        servidor.enviarJson(aviso);
        QVERIFY(texto.wait(10000));
        QCOMPARE(parsearJson(texto.at(0).at(0).toString().toUtf8()), aviso);
        servidor.enviarBinario(QByteArray("\x01\x02", 2));
        QVERIFY(binario.wait(10000));
        QCOMPARE(binario.at(0).at(0).toByteArray(), QByteArray("\x01\x02", 2));

        // The code and the reason must both reach the client, the accent in the reason included.
        servidor.cerrarWebSockets(QWebSocketProtocol::CloseCodeGoingAway, u"adiós"_s);
        QVERIFY(desconectado.wait(10000));
        QCOMPARE(ws.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
        QCOMPARE(ws.closeReason(), u"adiós"_s);
        // The server learns of the close on its own turn of the loop, possibly after the client,
        // so the count is retried.
        QTRY_COMPARE(servidor.webSocketsAbiertos(), 0);
    }

    // A scripted answer to the upgrade request refuses the web socket.
    void webSocketRechazado()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("GET", "/ws/notificaciones", Respuesta::error(403, u"token"_s));
        QWebSocket ws;
        // error names both a signal and a getter in QWebSocket, so the overload has to be picked
        // by its argument.
        QSignalSpy error(&ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
        ws.open(servidor.urlWs());
        QVERIFY(error.wait(10000));
        // The error signal can come before the socket has finished closing, so the state is
        // retried instead of read once.
        QTRY_COMPARE(ws.state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(servidor.webSocketsAbiertos(), 0);
        QCOMPARE(servidor.cuenta("/ws/notificaciones"), 1);
    }
    void tokensQueRotanAlRenovar()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        TokensFalsos tokens(servidor);
        tokens.proteger("GET", "/auth/me", Respuesta::json(Json{{"id_usuario", "7"}}));
        // Sends a given refresh token, so the test can offer a valid one and then the same one
        // again.
        const auto renovar = [&](const QString &refresco) {
            return enviar(servidor, "POST", u"/auth/refrescar-token"_s,
                          Json{{"refresh_token", aStd(refresco)}});
        };

        QCOMPARE(enviar(servidor, "GET", u"/auth/me"_s, {}, "acceso-1").estado, 200);
        QCOMPARE(enviar(servidor, "GET", u"/auth/me"_s).estado, 401);
        // Ends the access token without touching the refresh token, the state in which a client
        // has to renew.
        tokens.caducarAcceso();
        QCOMPARE(enviar(servidor, "GET", u"/auth/me"_s, {}, "acceso-1").estado, 401);

        const Contestacion renovada = renovar(u"refresco-1"_s);
        QCOMPARE(renovada.estado, 200);
        QCOMPARE(renovada.cuerpo,
                 (Json{{"access_token", "acceso-2"}, {"refresh_token", "refresco-2"}}));
        // Only successful renewals count: this is still 1 after the two refusals below, and the
        // current pair is unchanged by them.
        QCOMPARE(tokens.renovaciones(), 1);
        QCOMPARE(enviar(servidor, "GET", u"/auth/me"_s, {}, "acceso-2").estado, 200);
        QCOMPARE(enviar(servidor, "GET", u"/auth/me"_s, {}, "acceso-1").estado, 401);

        // The used refresh token is spent; a wrong one or none is refused.
        const Contestacion gastada = renovar(u"refresco-1"_s);
        QCOMPARE(gastada.estado, 401);
        QCOMPARE(gastada.cuerpo, (Json{{"detail", "Token de refresco inválido"}}));
        QCOMPARE(enviar(servidor, "POST", u"/auth/refrescar-token"_s, Json::object()).estado, 401);
        QCOMPARE(tokens.renovaciones(), 1);
        QCOMPARE(tokens.acceso(), u"acceso-2"_s);
        QCOMPARE(tokens.refresco(), u"refresco-2"_s);
    }

    // A write held for later: the connection closes at once, the reads do not show it until the
    // test lets the server apply it.
    void escrituraAplicadaDespues()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        // Shared by both handlers: POST adds to it and GET reports it, so a GET tells whether the
        // write has really been applied.
        int altas = 0;
        servidor.responderCon("POST", "/altas", [&altas](const Solicitud &) {
            ++altas;
            return Respuesta::json(Json{{"id", altas}}, 201);
        });
        servidor.responderCon("GET", "/altas",
                              [&altas](const Solicitud &) { return Respuesta::json(altas); });
        servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, servidor.puerto());
        // This wait does not turn the server's event loop. It succeeds because the system
        // completes the connection for a listening socket before the server accepts it.
        QVERIFY(socket.waitForConnected(10000));
        // Written by hand, so the request goes out exactly once. Content-Length is 2 for the body
        // {}, which tells the server where the request ends.
        socket.write("POST /altas HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
        // Here the loop does turn, letting the server accept, read and close. The socket must then
        // hold no bytes, as the client is told nothing of the outcome.
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        QVERIFY(socket.readAll().isEmpty());
        QCOMPARE(servidor.aplazadas(), 1);
        // The delivery mode does not hold back the GET, which is answered at once and still sees
        // zero.
        QCOMPARE(enviar(servidor, "GET", u"/altas"_s).cuerpo, Json(0));

        // Runs the handler that was held back and returns how many writes it applied.
        QCOMPARE(servidor.aplicarAplazadas(), 1);
        QCOMPARE(altas, 1);
        QCOMPARE(servidor.aplazadas(), 0);
        QCOMPARE(enviar(servidor, "GET", u"/altas"_s).cuerpo, Json(1));
        // Applying the write later does not record the request a second time.
        QCOMPARE(servidor.cuenta("/altas", "POST"), 1);
    }

    // A sale is known by its id_venta_local. The first sending creates it with 201; the same one
    // again gets 200 and the same body, so two requests leave one sale.
    void ventaRepetidaNoSeDuplica()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        VentasFalsas ventas(servidor);
        // p2 is sold without a price of its own in the request, so the price and name set here are
        // the ones used.
        ventas.fijarProducto(u"p2"_s, u"Filtro de aceite"_s, 99.9);
        const Json venta = parsearJson(R"({
            "id_empresa": "e1", "id_cliente": null, "id_nivel_precio": null,
            "descuento_total": 10.0,
            "detalles": [{"id_producto": "p1", "cantidad": 2, "precio_override": 50.5},
                         {"id_producto": "p2", "cantidad": 1}],
            "pagos": [{"metodo_pago": "efectivo", "monto": 100.0, "monto_recibido": 150.0},
                      {"metodo_pago": "tarjeta", "monto": 90.9}],
            "id_venta_local": "9b2f0c1e-0000-4000-8000-000000000001",
            "generar_cxc": false})");

        const Contestacion primera = enviar(servidor, "POST", u"/ventas"_s, venta);
        QCOMPARE(primera.estado, 201);
        const Contestacion repetida = enviar(servidor, "POST", u"/ventas"_s, venta);
        QCOMPARE(repetida.estado, 200);
        QCOMPARE(repetida.cuerpo, primera.cuerpo);
        QCOMPARE(ventas.cantidad(), 1);
        QCOMPARE(servidor.cuenta("/ventas", "POST"), 2);

        const Json &creada = primera.cuerpo;
        QCOMPARE(*ventas.porIdLocal(u"9b2f0c1e-0000-4000-8000-000000000001"_s), creada);
        QCOMPARE(creada.at("id_venta"), "venta-1");
        QCOMPARE(creada.at("folio"), 1001);
        // Two units at the overriding 50.5 make 101, plus 99.9 is 200.9; less the discount of 10
        // the total is 190.9.
        QCOMPARE(creada.at("subtotal"), 200.9);
        QCOMPARE(creada.at("total"), 190.9);
        // 150 received for a payment of 100 leaves 50. The payments, 100 + 90.9, cover the total,
        // so nothing goes to credit and there is no receivable.
        QCOMPARE(creada.at("cambio_total"), 50.0);
        QCOMPARE(creada.at("monto_a_credito"), 0.0);
        QVERIFY(creada.at("id_cuenta_cobrar").is_null());
        QCOMPARE(creada.at("detalles").size(), 2u);
        QCOMPARE(creada.at("detalles")[0].at("precio_unitario"), 50.5);
        QCOMPARE(creada.at("detalles")[1].at("nombre_producto"), "Filtro de aceite");
        // The discount falls on the lines by their subtotals: 10 × 101 / 200.9, the rest last.
        QCOMPARE(creada.at("detalles")[0].at("descuento"), 5.03);
        QCOMPARE(creada.at("detalles")[1].at("descuento"), 4.97);
        QCOMPARE(creada.at("pagos")[0].at("cambio"), 50.0);
        QVERIFY(creada.at("pagos")[1].at("monto_recibido").is_null());

        // The same sale under a new local id is a different sale. With no payments and generar_cxc
        // on, the whole 190.9 becomes credit.
        Json otra = venta;
        otra["id_venta_local"] = "9b2f0c1e-0000-4000-8000-000000000002";
        otra["generar_cxc"] = true;
        otra["pagos"] = Json::array();
        const Contestacion credito = enviar(servidor, "POST", u"/ventas"_s, otra);
        QCOMPARE(credito.estado, 201);
        QCOMPARE(credito.cuerpo.at("folio"), 1002);
        QCOMPARE(credito.cuerpo.at("monto_a_credito"), 190.9);
        QCOMPARE(credito.cuerpo.at("id_cuenta_cobrar"), "cxc-2");
        QCOMPARE(ventas.cantidad(), 2);
        // An array where an object is expected is refused as invalid.
        QCOMPARE(enviar(servidor, "POST", u"/ventas"_s, Json::array()).estado, 422);
    }

    // The whole-sale discount in centavos by the lines' subtotals, the centavos left to the
    // largest remainders; the units of a line then bring back its net amount, never more.
    void descuentoRepartido_data()
    {
        QTest::addColumn<QList<double>>("subtotales");
        QTest::addColumn<double>("descuento");
        QTest::addColumn<QList<double>>("partes");
        // Of 10000 centavos, 663/763 is 8689.38 and 100/763 is 1310.62. Rounded down they add up
        // to 9999, and the centavo left goes to the larger remainder, the second line.
        QTest::newRow("proporcional") << QList<double>{663, 100} << 100.0
                                      << QList<double>{86.89, 13.11};
        // Ten centavos over three equal lines give 3 each; the remainders tie, and the one left
        // over goes to the last line.
        QTest::newRow("empate: la última primero")
            << QList<double>{10, 10, 10} << 0.1 << QList<double>{0.03, 0.03, 0.04};
        // The discount stops at the subtotal: 80 off 50 takes 50, so no line goes below zero.
        QTest::newRow("mayor que el subtotal") << QList<double>{50} << 80.0 << QList<double>{50};
        QTest::newRow("sin descuento") << QList<double>{20, 30} << 0.0 << QList<double>{0, 0};
    }

    void descuentoRepartido()
    {
        QFETCH(QList<double>, subtotales);
        QFETCH(double, descuento);
        QFETCH(QList<double>, partes);
        QCOMPARE(repartirDescuento(subtotales, descuento), partes);
    }

    void devolucionPorUnidades_data()
    {
        QTest::addColumn<double>("neto");
        QTest::addColumn<qint64>("vendidas");
        QTest::addColumn<QList<qint64>>("tandas");
        QTest::addColumn<QList<double>>("montos");
        // One unit of three is 192.0367, rounded to 192.04. The next two get what remains, 576.11
        // - 192.04 = 384.07, not twice the rounded price.
        QTest::newRow("uno y luego dos") << 576.11 << qint64(3) << QList<qint64>{1, 2}
                                         << QList<double>{192.04, 384.07};
        // What has been refunded in all runs 33.33, 66.67, 100, and each batch gets the
        // difference, so the middle one is 33.34.
        QTest::newRow("de uno en uno") << 100.0 << qint64(3) << QList<qint64>{1, 1, 1}
                                       << QList<double>{33.33, 33.34, 33.33};
        // Two were sold and one is back, so asking for five more refunds just the one left.
        QTest::newRow("más de lo vendido") << 342.0 << qint64(2) << QList<qint64>{1, 5}
                                           << QList<double>{171, 171};
    }

    void devolucionPorUnidades()
    {
        QFETCH(double, neto);
        QFETCH(qint64, vendidas);
        QFETCH(QList<qint64>, tandas);
        QFETCH(QList<double>, montos);
        qint64 devueltas = 0;
        QList<double> obtenidos;
        for (const qint64 cantidad : tandas) {
            obtenidos.append(montoDeDevolucion(neto, vendidas, devueltas, cantidad));
            // Grows only after the call, because the amount depends on the units returned before
            // this batch: for batches of 1 and 2 the calls see 0 and then 1.
            devueltas += cantidad;
        }
        QCOMPARE(obtenidos, montos);
    }
};

// QCoreApplication is enough, as the test only needs an event loop and the network. The moc file
// is included below because the Q_OBJECT class is defined in this source and not in a header.
TOVARAL_PRUEBA_SIN_GUI(TstServidorFalso)
#include "tst_servidor_falso.moc"
