// The exchange that carries writes: how it reads answers, and the deadline over a request's
// retries.
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers the first whole request with fixed bytes, then closes: answers that the fake server
// does not produce (chunked, delimited by the close, interim 100).
class ServidorCrudo : public QObject
{
public:
    // Listens on a loopback port chosen by the system, which url() then reports. It works through
    // signals, so it answers only while an event loop runs, as when the test waits for its task.
    explicit ServidorCrudo(QByteArray respuesta) : _respuesta(std::move(respuesta))
    {
        _escucha.listen(QHostAddress::LocalHost);
        connect(&_escucha, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = _escucha.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A request may arrive in several pieces, so they are joined before parsing. Bytes
                // from every connection land here, even after the answer, which lets the tests
                // detect a request sent twice.
                recibido += socket->readAll();
                const qsizetype fin = recibido.indexOf("\r\n\r\n");
                if (fin < 0 || _respondido)
                    return;
                // Lowercased so that the header matches however the client writes it.
                const QByteArray cabeza = recibido.left(fin).toLower();
                const qsizetype largo = cabeza.indexOf("content-length: ");
                // Skips the 16 characters of "content-length: " and reads up to the carriage
                // return, so "content-length: 7" gives 7. Without that header the body counts as
                // empty.
                const qint64 cuerpo =
                    largo < 0 ? 0 : cabeza.mid(largo + 16).split('\r')[0].toLongLong();
                // The 4 is the blank line that ends the head. With a 7-byte body the answer waits
                // until fin + 11 bytes are in, so the client is never answered halfway through its
                // request.
                if (recibido.size() < fin + 4 + cuerpo)
                    return;
                _respondido = true;
                socket->write(_respuesta);
                // Closes only after the pending bytes are written. This close is also what ends
                // the body in the row that gives no length.
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_escucha.serverPort())); }

    QByteArray recibido;

private:
    QTcpServer _escucha;
    QByteArray _respuesta;
    bool _respondido = false;
};

// What one write left behind. The value is empty when the request threw, while an answer without a
// body still sets it, to JSON null.
struct DesenlaceCrudo
{
    std::optional<Json> valor;
    ResultadoEscritura resultado;
};

// Posts a small sale and never lets the request's exception out: it is caught and handed to
// ResultadoEscritura::de. After a success the pointer is still null, which is classified as done.
QCoro::Task<DesenlaceCrudo> escribirCrudo()
{
    DesenlaceCrudo desenlace;
    std::exception_ptr falla;
    // Serialises to {"a":1}, 7 bytes, the length and the ending that leeLaRespuesta looks for in
    // the request.
    const Json cuerpo = {{"a", 1}};
    try {
        desenlace.valor = co_await ApiService::client().post(u"/ventas"_s, cuerpo);
    } catch (...) {
        falla = std::current_exception();
    }
    desenlace.resultado = ResultadoEscritura::de(falla);
    co_return desenlace;
}

} // namespace

// Lets the enum travel through QTest columns and QFETCH. The macro has to stand at global scope,
// outside the anonymous namespace.
Q_DECLARE_METATYPE(DesenlaceEscritura)

class TstIntercambioHttp : public QObject
{
    Q_OBJECT
private slots:
    void leeLaRespuesta_data();
    void leeLaRespuesta();
    void certificadoNoVerificadoEnUnaEscritura();
    void plazoTotalCubreLosReintentos();
};

void TstIntercambioHttp::leeLaRespuesta_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<DesenlaceEscritura>("desenlace");
    QTest::addColumn<QByteArray>("valor"); // the answer as JSON text, or the refusal's message

    QTest::newRow("con largo") << QByteArray("HTTP/1.1 201 Created\r\nContent-Length: 7\r\n\r\n"
                                             "{\"a\":1}")
                               << DesenlaceEscritura::hecha << QByteArray(R"({"a":1})");
    // Two chunks, of 4 and 3 bytes, join into {"a":1}. The ";x=1" after the second size is a chunk
    // extension and must not reach the body; the chunk of size 0 ends it.
    QTest::newRow("troceada") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                            "4\r\n{\"a\"\r\n3;x=1\r\n:1}\r\n0\r\n\r\n")
                              << DesenlaceEscritura::hecha << QByteArray(R"({"a":1})");
    QTest::newRow("hasta el cierre") << QByteArray("HTTP/1.1 200 OK\r\n\r\n{\"a\":1}")
                                     << DesenlaceEscritura::hecha << QByteArray(R"({"a":1})");
    // The 100 is only an interim answer: the result must come from the 200 behind it.
    QTest::newRow("tras un 100") << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n"
                                               "Content-Length: 7\r\n\r\n{\"a\":1}")
                                 << DesenlaceEscritura::hecha << QByteArray(R"({"a":1})");
    QTest::newRow("sin cuerpo") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n")
                                << DesenlaceEscritura::hecha << QByteArray("null");
    // Chunk sizes are hexadecimal: 16 means 22 bytes, the exact length of the JSON that carries
    // the message.
    QTest::newRow("rechazo troceado")
        << QByteArray("HTTP/1.1 422 Unprocessable\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "16\r\n{\"detail\":\"Sin stock\"}\r\n0\r\n\r\n")
        << DesenlaceEscritura::rechazada << QByteArray("Sin stock");
    // Announces 50 bytes but sends 4 before closing. Even with a 200 in hand, the outcome counts
    // as unknown.
    QTest::newRow("cortada a media respuesta")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\"")
        << DesenlaceEscritura::desconocida << QByteArray();
    QTest::newRow("cabecera ilegible")
        << QByteArray("basura\r\n\r\n") << DesenlaceEscritura::desconocida << QByteArray();
}

// Runs one row: the server gets the fixed answer, the client posts to it, and both the classified
// outcome and the raw bytes of the request are checked.
void TstIntercambioHttp::leeLaRespuesta()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(DesenlaceEscritura, desenlace);
    QFETCH(QByteArray, valor);
    ServidorCrudo servidor(respuesta);
    // Built after the server, whose port is known only once it listens.
    EntornoAislado entorno(servidor.url());

    const DesenlaceCrudo r = esperar(escribirCrudo());

    QCOMPARE(r.resultado.desenlace, desenlace);
    // The outcome was compared just above, and a mismatch leaves the test there, so the value is
    // read only after a success. Rows with an unknown outcome check no text.
    if (desenlace == DesenlaceEscritura::hecha)
        QCOMPARE(QByteArray::fromStdString(r.valor->dump()), valor);
    else if (desenlace == DesenlaceEscritura::rechazada)
        QCOMPARE(r.resultado.mensaje, QString::fromUtf8(valor));
    // One request on its own connection, with its length.
    QCOMPARE(servidor.recibido.count("POST /ventas HTTP/1.1\r\n"), 1);
    QVERIFY(servidor.recibido.contains("\r\nConnection: close\r\n"));
    QVERIFY(servidor.recibido.contains("\r\nContent-Length: 7\r\n"));
    const QByteArray anfitrion =
        "\r\nHost: 127.0.0.1:" + QByteArray::number(servidor.url().port()) + "\r\n";
    QVERIFY(servidor.recibido.contains(anfitrion));
    // Nothing may follow the body. Together with the count of 1 above, this shows that the write
    // went out once.
    QVERIFY(servidor.recibido.endsWith("\r\n\r\n{\"a\":1}"));
}

// A write to a server whose certificate cannot be verified never leaves: it is safe to say so.
void TstIntercambioHttp::certificadoNoVerificadoEnUnaEscritura()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciarTls());
    EntornoAislado entorno(servidor.url());
    // A good answer is ready, so the failure below can come only from the certificate check and
    // not from an unprepared path.
    servidor.responder("POST", "/ventas", Respuesta::json(Json::object()));
    const DesenlaceCrudo r = esperar(escribirCrudo());
    QCOMPARE(r.resultado.desenlace, DesenlaceEscritura::noEnviada);
    QCOMPARE(r.resultado.mensaje, u"No se pudo verificar la seguridad del servidor."_s);
    QCOMPARE(servidor.total(), 0);
}

// The overall deadline runs from the first attempt: an attempt it cuts is not retried.
void TstIntercambioHttp::plazoTotalCubreLosReintentos()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    // Both per-attempt times are set well above the overall deadline of 1 s, so that the deadline
    // is what expires first.
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 5s);
    ApiService::establecerPlazoTotalParaPruebas(1000ms);
    servidor.responder("GET", "/lento", Respuesta::nuncaResponde());
    servidor.responder("GET", "/goteo", Respuesta::gotea(100ms));

    // Hands back the error of a failed GET by value, so it outlives the catch. A request that
    // succeeds gives a default ErrorHttp instead, and the checks on the result have to tell the
    // two apart.
    const auto falla = [](const QString &ruta) {
        try {
            esperar(ApiService::client().get(ruta));
        } catch (const ErrorHttp &error) {
            return error;
        }
        return ErrorHttp();
    };
    // Cut by the deadline before its own receive time-out: a GET, yet not sent again.
    const ErrorHttp lento = falla(u"/lento"_s);
    QVERIFY(lento.porPlazoTotal);
    QCOMPARE(servidor.cuenta("/lento"), 1);
    // A trickle never falls silent: only the deadline ends it, once.
    const ErrorHttp goteo = falla(u"/goteo"_s);
    QVERIFY(goteo.porPlazoTotal);
    // A cut by the deadline keeps the type of a receive time-out, so porPlazoTotal is what
    // distinguishes it from an attempt that ran out of its own time.
    QCOMPARE(goteo.tipo, TipoFallaHttp::tiempoRecepcion);
    QCOMPARE(servidor.cuenta("/goteo"), 1);
}

TOVARAL_PRUEBA(TstIntercambioHttp)

#include "tst_intercambio_http.moc"
