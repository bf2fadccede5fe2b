#include "servidor_falso.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Waits for a reply generously; the reply is deleted with the returned pointer.
std::unique_ptr<QNetworkReply> esperar(QNetworkReply *reply)
{
    std::unique_ptr<QNetworkReply> propio(reply);
    if (!reply->isFinished()) {
        QSignalSpy terminado(reply, &QNetworkReply::finished);
        terminado.wait(30000);
    }
    return propio;
}

} // namespace

class TstServidorFalso : public QObject
{
    Q_OBJECT
private slots:
    void registraLoQueEnviaElCliente_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("GET sin cuerpo") << QByteArray("GET") << QByteArray();
        QTest::newRow("GET con cuerpo") << QByteArray("GET") << QByteArray(R"({"z":1,"a":2})");
        QTest::newRow("POST") << QByteArray("POST") << QByteArray(R"({"z":1,"a":[true,null]})");
        QTest::newRow("DELETE") << QByteArray("DELETE") << QByteArray(R"({"motivo":"ñandú"})");
    }
    void registraLoQueEnviaElCliente()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, cuerpo);
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder(metodo, Ruta::prefijo("/ventas/"),
                           Respuesta::json(Json{{"ok", true}}).conEncabezado("X-Prueba", "1"));

        QUrl url = servidor.url(QStringLiteral("/ventas/emp%2F1"));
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
        const Solicitud &s = servidor.ultima();
        QCOMPARE(s.metodo, metodo);
        QCOMPARE(s.ruta, QStringLiteral("/ventas/emp%2F1"));
        const QList<QPair<QString, QString>> consulta{{u"dias"_s, u"30"_s},
                                                      {u"limit"_s, u"50"_s},
                                                      {u"texto"_s, u"hola mundo"_s},
                                                      {u"dias"_s, u"7"_s}};
        QCOMPARE(s.consulta, consulta);
        QCOMPARE(s.valorConsulta(u"dias"_s), std::optional<QString>(u"30"_s));
        QCOMPARE(s.encabezado("authorization"), QByteArray("Bearer abc"));
        QCOMPARE(s.cuerpo, cuerpo);
        QCOMPARE(s.json.has_value(), !cuerpo.isEmpty());
        if (s.json) {
            QCOMPARE(*s.json, parsearJson(cuerpo));
            QCOMPARE(deStd(s.json->begin().key()), s.json->contains("z") ? u"z"_s : u"motivo"_s);
        }
    }

    void distingueLasTresFallasDeConexion_data()
    {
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
        solicitud.setTransferTimeout(300);
        QNetworkAccessManager cliente;
        auto reply = esperar(cliente.get(solicitud));
        QCOMPARE(reply->error(), esperado);
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }

    void colaLuegoRespuestaDuraderaLuego404()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("*", Ruta::regex("^/productos/\\d+$"), Respuesta::vacia(204));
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
        QCOMPARE(servidor.cuenta(Ruta::prefijo("/productos/")), 5);
        QCOMPARE(servidor.cuenta("/productos/8", "GET"), 1);
        QVERIFY(servidor.esperarSolicitudes(5, 1ms));
        servidor.limpiarRegistro();
        QCOMPARE(servidor.total(), 0);
    }

    // A delayed answer must not hold up the loop: a later request is answered first.
    void unaDemoraNoDetieneAlServidor()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        servidor.responder("GET", "/lento", Respuesta::json(Json{{"lento", true}}).conDemora(2s));
        servidor.responder("GET", "/rapido", Respuesta::json(Json{{"lento", false}}));

        QNetworkAccessManager cliente;
        QElapsedTimer reloj;
        reloj.start();
        std::unique_ptr<QNetworkReply> lento(
            cliente.get(QNetworkRequest(servidor.url(u"/lento"_s))));
        QVERIFY(servidor.esperarSolicitudes(1));
        auto rapido = esperar(cliente.get(QNetworkRequest(servidor.url(u"/rapido"_s))));
        QCOMPARE(rapido->error(), QNetworkReply::NoError);
        QVERIFY(!lento->isFinished());
        esperar(lento.release());
        QVERIFY(reloj.elapsed() >= 1900);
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
        QList<QNetworkReply *> replies;
        for (int i = 0; i < 20; ++i)
            replies.append(
                cliente.post(QNetworkRequest(servidor.url(u"/eco"_s)), QByteArray::number(i)));
        for (int i = 0; i < 20; ++i) {
            auto reply = esperar(replies[i]);
            QCOMPARE(reply->readAll(), QByteArray::number(i));
        }
        QCOMPARE(servidor.total(), 20);
    }
};

QTEST_GUILESS_MAIN(TstServidorFalso)
#include "tst_servidor_falso.moc"
