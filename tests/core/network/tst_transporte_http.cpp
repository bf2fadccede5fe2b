// The transport under every request: how it reads hostile answers, that a write leaves once,
// the name it gives itself, the proxy and its refused tunnel, and the deadline over a request's
// retries.
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/network/transporte_http.h"
#include "core/plataforma/memoria_libre.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a raw server sends once it has the whole request: a head, then filler produced as the
// client drains it (so a 300 MB answer costs the server nothing), then an end.
struct Guion
{
    enum class Fin { cerrar, reiniciar, callar };
    QByteArray cabeza;
    qint64 relleno = 0;
    bool trozos = false;                // the filler as chunks
    std::chrono::milliseconds goteo{0}; // one byte of filler this often
    Fin fin = Fin::cerrar;
};

// Answers the first whole request with its script: answers the fake server never produces.
class ServidorCrudo : public QObject
{
public:
    explicit ServidorCrudo(Guion guion) : _guion(std::move(guion))
    {
        _escucha.listen(QHostAddress::LocalHost);
        connect(&_escucha, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = _escucha.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _leer(socket); });
        });
    }
    explicit ServidorCrudo(const QByteArray &respuesta) : ServidorCrudo(Guion{respuesta}) {}

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_escucha.serverPort())); }

    QByteArray recibido;

private:
    void _leer(QTcpSocket *socket)
    {
        recibido += socket->readAll();
        const qsizetype fin = recibido.indexOf("\r\n\r\n");
        if (fin < 0 || _socket)
            return;
        const QByteArray cabeza = recibido.left(fin).toLower();
        const qsizetype largo = cabeza.indexOf("content-length: ");
        const qint64 cuerpo = largo < 0 ? 0 : cabeza.mid(largo + 16).split('\r')[0].toLongLong();
        if (recibido.size() < fin + 4 + cuerpo)
            return;
        _socket = socket;
        _restante = _guion.goteo > 0ms ? 0 : _guion.relleno;
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { _alimentar(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { _restante = 0; });
        socket->write(_guion.cabeza);
        if (_guion.goteo > 0ms) {
            auto *goteo = new QTimer(this);
            connect(goteo, &QTimer::timeout, this, [this] {
                if (_socket->state() == QAbstractSocket::ConnectedState)
                    _socket->write("x");
            });
            goteo->start(_guion.goteo);
            return;
        }
        _alimentar();
    }

    void _alimentar()
    {
        constexpr qint64 pieza = 256 * 1024;
        while (_restante > 0 && _socket->state() == QAbstractSocket::ConnectedState &&
               _socket->bytesToWrite() < 4 * pieza) {
            const qint64 n = std::min(pieza, _restante);
            _restante -= n;
            const QByteArray datos(qsizetype(n), 'x');
            if (_guion.trozos)
                _socket->write(QByteArray::number(n, 16) + "\r\n" + datos + "\r\n");
            else
                _socket->write(datos);
            if (_restante == 0 && _guion.trozos)
                _socket->write("0\r\n\r\n");
        }
        if (_restante > 0 || _terminado || _socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (_guion.fin == Guion::Fin::cerrar) {
            _terminado = true;
            _socket->disconnectFromHost();
        } else if (_guion.fin == Guion::Fin::reiniciar && _socket->bytesToWrite() == 0) {
            _reiniciar();
        }
    }

    // A reset, not a close, once the client's side holds every byte sent.
    void _reiniciar()
    {
        _terminado = true;
#if defined(Q_OS_LINUX)
        const int descriptor = int(_socket->socketDescriptor());
        int sinConfirmar = 0;
        if (ioctl(descriptor, SIOCOUTQ, &sinConfirmar) == 0 && sinConfirmar > 0) {
            _terminado = false;
            QTimer::singleShot(1ms, this, [this] { _alimentar(); });
            return;
        }
        const linger inmediato{1, 0};
        setsockopt(descriptor, SOL_SOCKET, SO_LINGER, &inmediato, sizeof inmediato);
#endif
        _socket->abort();
    }

    QTcpServer _escucha;
    Guion _guion;
    QTcpSocket *_socket = nullptr;
    qint64 _restante = 0;
    bool _terminado = false;
};

struct DesenlaceCrudo
{
    std::optional<Json> valor;
    ResultadoEscritura resultado;
};

QCoro::Task<DesenlaceCrudo> escribirCrudo()
{
    DesenlaceCrudo desenlace;
    std::exception_ptr falla;
    const Json cuerpo = {{"a", 1}};
    try {
        desenlace.valor = co_await ApiService::client().post(u"/ventas"_s, cuerpo);
    } catch (...) {
        falla = std::current_exception();
    }
    desenlace.resultado = ResultadoEscritura::de(falla);
    co_return desenlace;
}

// The process's peak resident memory since the last reset, in KiB; -1 where it cannot be read.
qint64 picoMemoria()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

qint64 memoriaActual()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n')) {
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void reiniciarPico()
{
    QFile limpiar(u"/proc/self/clear_refs"_s);
    if (limpiar.open(QIODevice::WriteOnly))
        limpiar.write("5");
}

QByteArray cabezaLarga(qsizetype bytes)
{
    QByteArray cabeza = "HTTP/1.1 201 Created\r\nContent-Length: 7\r\n";
    while (cabeza.size() < bytes)
        cabeza += "X-Relleno: " + QByteArray(100, 'r') + "\r\n";
    return cabeza + "\r\n{\"a\":1}";
}

constexpr qint64 trescientosMB = qint64(300) * 1000 * 1000;

// Puts the environment's proxy variables back as they were.
class EntornoProxy
{
public:
    EntornoProxy()
    {
        for (const char *nombre : nombres)
            _antes.append({nombre, qgetenv(nombre)});
        for (const char *nombre : nombres)
            qunsetenv(nombre);
    }
    ~EntornoProxy()
    {
        for (const auto &[nombre, valor] : _antes) {
            if (valor.isNull())
                qunsetenv(nombre);
            else
                qputenv(nombre, valor);
        }
    }

private:
    static constexpr const char *nombres[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                              "HTTPS_PROXY", "all_proxy",  "ALL_PROXY",
                                              "no_proxy",    "NO_PROXY"};
    QList<QPair<const char *, QByteArray>> _antes;
};

// A proxy that refuses every tunnel it is asked for, and keeps what it was told.
class ProxyQueRehusa : public QObject
{
public:
    explicit ProxyQueRehusa(const QByteArray &respuesta) : _respuesta(respuesta)
    {
        _escucha.listen(QHostAddress::LocalHost);
        connect(&_escucha, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = _escucha.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                const QByteArray llegado = socket->readAll();
                recibido += llegado;
                if (llegado.contains("\r\n\r\n")) {
                    socket->write(_respuesta);
                    socket->disconnectFromHost();
                }
            });
        });
    }

    QUrl url() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_escucha.serverPort())); }

    QByteArray recibido;

private:
    QByteArray _respuesta;
    QTcpServer _escucha;
};

const QString kTextoRechazoProxy =
    u"El proxy de la red rechazó la solicitud; no se envió nada al servidor. Revisa la "
    u"configuración de red del equipo."_s;

// What a proxy answers when it will not pass a request on.
void filasDeRechazoDelProxy()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::newRow("407, pide autenticación")
        << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\n"
                      "Proxy-Authenticate: Basic realm=\"tienda\"\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("403 sin cuerpo")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("403 con la página del filtro")
        << QByteArray("HTTP/1.1 403 Forbidden\r\nContent-Type: text/html\r\n"
                      "Content-Length: 28\r\n\r\n<html>Sitio bloqueado</html>");
}

} // namespace

Q_DECLARE_METATYPE(DesenlaceEscritura)
Q_DECLARE_METATYPE(Guion)

class TstTransporteHttp : public QObject
{
    Q_OBJECT
private slots:
    void leeLaRespuesta_data();
    void leeLaRespuesta();
    void escrituraSaleUnaVez_data();
    void escrituraSaleUnaVez();
    void llevaElAgenteDeUsuario();
    void lecturaIlegible_data();
    void lecturaIlegible();
    void usaElProxyDelEntorno();
    void proxyQueRehusaLaSolicitud_data() { filasDeRechazoDelProxy(); }
    void proxyQueRehusaLaSolicitud();
    void proxyQueRehusaElTunel_data() { filasDeRechazoDelProxy(); }
    void proxyQueRehusaElTunel();
    void sumideroRecibeElCuerpo();
    void certificadoNoVerificadoEnUnaEscritura();
    void plazoTotalCubreLosReintentos();
    void recorteEsperaLaSolicitud();
};

void TstTransporteHttp::leeLaRespuesta_data()
{
    QTest::addColumn<Guion>("guion");
    QTest::addColumn<DesenlaceEscritura>("desenlace");
    // The answer as JSON text, or what a person reads of a refusal or an unknown outcome.
    QTest::addColumn<QByteArray>("valor");
    QTest::addColumn<int>("cotaMiB"); // how far the process's peak memory may rise

    const auto hecha = DesenlaceEscritura::hecha;
    const auto desconocida = DesenlaceEscritura::desconocida;
    const auto fila = [](const char *nombre, const QByteArray &respuesta,
                         DesenlaceEscritura desenlace, const QByteArray &valor = {}) {
        QTest::newRow(nombre) << Guion{respuesta} << desenlace << valor << 8;
    };
    fila("con largo", "HTTP/1.1 201 Created\r\nContent-Length: 7\r\n\r\n{\"a\":1}", hecha,
         R"({"a":1})");
    fila("troceada",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
         "4\r\n{\"a\"\r\n3;x=1\r\n:1}\r\n0\r\n\r\n",
         hecha, R"({"a":1})");
    fila("hasta el cierre", "HTTP/1.1 200 OK\r\n\r\n{\"a\":1}", hecha, R"({"a":1})");
    fila("tras un 100",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}",
         hecha, R"({"a":1})");
    fila("sin cuerpo", "HTTP/1.1 204 No Content\r\n\r\n", hecha, "null");
    fila("el mismo largo dos veces",
         "HTTP/1.1 201 Created\r\nContent-Length: 7\r\nContent-Length: 7\r\n\r\n{\"a\":1}", hecha,
         R"({"a":1})");
    fila("rechazo troceado",
         "HTTP/1.1 422 Unprocessable\r\nTransfer-Encoding: chunked\r\n\r\n"
         "16\r\n{\"detail\":\"Sin stock\"}\r\n0\r\n\r\n",
         DesenlaceEscritura::rechazada, "Sin stock");
    // A write follows no redirect: the answer is the server's word, and nothing goes out again.
    fila("redirección",
         "HTTP/1.1 307 Temporary Redirect\r\nLocation: /otra\r\nContent-Length: 0\r\n\r\n",
         DesenlaceEscritura::rechazada);

    // Hostile or broken answers: the sale went out, what became of it is not known. Those the
    // server sent whole but we cannot read say so, not that the connection failed.
    const QByteArray sinLeer = mensajeResultadoDesconocido(FaltaDeRespuesta::ilegible).toUtf8();
    fila("cortada a media respuesta", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\"",
         desconocida, mensajeResultadoDesconocido(FaltaDeRespuesta::corte).toUtf8());
    fila("cabecera ilegible", "basura\r\n\r\n", desconocida, sinLeer);
    fila("dos largos, el largo primero",
         "HTTP/1.1 201 Created\r\nContent-Length: 7\r\nContent-Length: 2\r\n\r\n{\"a\":1}",
         desconocida, sinLeer);
    fila("dos largos, el corto primero",
         "HTTP/1.1 201 Created\r\nContent-Length: 2\r\nContent-Length: 7\r\n\r\n{\"a\":1}",
         desconocida, sinLeer);
    fila("largo en lista", "HTTP/1.1 201 Created\r\nContent-Length: 7, 7\r\n\r\n{\"a\":1}",
         desconocida, sinLeer);
    fila("largo y troceada",
         "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n"
         "7\r\n{\"a\":1}\r\n0\r\n\r\n",
         desconocida, sinLeer);
    fila("codificación desconocida",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: notchunked\r\n\r\n7\r\n{\"a\":1}\r\n0\r\n\r\n",
         desconocida, sinLeer);
    fila("línea plegada",
         "HTTP/1.1 201 Created\r\nContent-Length: 7\r\nX-A: b\r\n c\r\n\r\n{\"a\":1}", desconocida,
         sinLeer);
    fila("tamaño de trozo de 1 MiB sin fin de línea",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(1024 * 1024, '1'),
         desconocida);
    fila("trozo sin su CRLF",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"XX3\r\n:1}\r\n0\r\n\r\n",
         desconocida);
    fila("cabeza completa de 70 KiB", cabezaLarga(70 * 1024), desconocida, sinLeer);
    fila("estado 0", "HTTP/1.1 0 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}", desconocida, sinLeer);
    fila("estado 1000", "HTTP/1.1 1000 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}", desconocida,
         sinLeer);
    fila("HTTP/2 en HTTP/1.1", "HTTP/2 200\r\nContent-Length: 7\r\n\r\n{\"a\":1}", desconocida,
         sinLeer);
    QByteArray continuaciones;
    for (int i = 0; i < 10000; ++i)
        continuaciones += "HTTP/1.1 100 Continue\r\n\r\n";
    fila("10.000 respuestas 100",
         continuaciones + "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}", desconocida,
         sinLeer);

    // Against the 4 MiB a write's answer may take: the 2xx says the write was done, and only
    // its answer is left unread.
    const auto ilegible = DesenlaceEscritura::hechaIlegible;
    QTest::newRow("300 MB hasta el cierre")
        << Guion{"HTTP/1.1 200 OK\r\n\r\n", trescientosMB} << ilegible << QByteArray() << 24;
    QTest::newRow("300 MB troceados")
        << Guion{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", trescientosMB, true}
        << ilegible << QByteArray() << 24;
    QTest::newRow("300 MB anunciados")
        << Guion{"HTTP/1.1 201 Created\r\nContent-Length: 300000000\r\n\r\n", trescientosMB}
        << ilegible << QByteArray() << 24;
    QTest::newRow("rechazo de 300 MB") << Guion{"HTTP/1.1 422 Unprocessable\r\n\r\n", trescientosMB}
                                       << DesenlaceEscritura::rechazada << QByteArray() << 24;
    QTest::newRow("goteo más allá del plazo")
        << Guion{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n", 50, false, 50ms,
                 Guion::Fin::callar}
        << desconocida << QByteArray() << 8;
    QTest::newRow("reinicio a media respuesta con largo")
        << Guion{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"a\"", 0, false, 0ms,
                 Guion::Fin::reiniciar}
        << desconocida << QByteArray() << 8;
    QTest::newRow("reinicio a media respuesta hasta el cierre")
        << Guion{"HTTP/1.1 200 OK\r\n\r\n{\"a\":1}", 0, false, 0ms, Guion::Fin::reiniciar}
        << desconocida << QByteArray() << 8;
}

// The address sanitizer keeps freed blocks in quarantine (hundreds of MiB): under it a peak says
// nothing of what the transport holds, so only the outcomes are checked there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool midePicos = false;
#else
constexpr bool midePicos = true;
#endif

void TstTransporteHttp::leeLaRespuesta()
{
    QFETCH(Guion, guion);
    QFETCH(DesenlaceEscritura, desenlace);
    QFETCH(QByteArray, valor);
    QFETCH(int, cotaMiB);
    ServidorCrudo servidor(guion);
    EntornoAislado entorno(servidor.url());
    // Only a trickle is ended by the deadline: a loaded machine may take seconds for the rest.
    if (guion.goteo > 0ms)
        ApiService::establecerPlazoTotalParaPruebas(2s);

    reiniciarPico();
    const qint64 antes = memoriaActual();
    const DesenlaceCrudo r = esperar(escribirCrudo());
    const qint64 pico = picoMemoria();

    QCOMPARE(r.resultado.desenlace, desenlace);
    if (desenlace == DesenlaceEscritura::hecha)
        QCOMPARE(QByteArray::fromStdString(r.valor->dump()), valor);
    else if (!valor.isEmpty())
        QCOMPARE(r.resultado.mensaje, QString::fromUtf8(valor));
    if (midePicos && antes > 0 && pico > 0)
        QVERIFY2(pico - antes < cotaMiB * 1024,
                 qPrintable(u"peak rose by %1 KiB"_s.arg(pico - antes)));
    // One request on its own connection, with its length and its name.
    QCOMPARE(servidor.recibido.count("POST /ventas HTTP/1.1\r\n"), 1);
    QCOMPARE(servidor.recibido.count("\r\nHost: "), 1); // nothing else, on any connection
    QVERIFY(servidor.recibido.contains("\r\nConnection: close\r\n"));
    QVERIFY(servidor.recibido.contains("\r\nContent-Length: 7\r\n"));
    QVERIFY(servidor.recibido.contains(QByteArray("\r\nUser-Agent: " + agenteUsuario() + "\r\n")));
    const QByteArray anfitrion =
        "\r\nHost: 127.0.0.1:" + QByteArray::number(servidor.url().port()) + "\r\n";
    QVERIFY(servidor.recibido.contains(anfitrion));
    QVERIFY(servidor.recibido.endsWith("\r\n\r\n{\"a\":1}"));
}

void TstTransporteHttp::escrituraSaleUnaVez_data()
{
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<bool>("multipart");
    QTest::newRow("POST") << QByteArray("POST") << false;
    QTest::newRow("PUT") << QByteArray("PUT") << false;
    QTest::newRow("PATCH") << QByteArray("PATCH") << false;
    QTest::newRow("DELETE") << QByteArray("DELETE") << false;
    QTest::newRow("multipart") << QByteArray("POST") << true;
}

// The server applies the write and closes without a word. A read just before leaves an idle
// connection to the same server: libcurl would send a request again by itself had it gone on
// that connection and found it closed, so a write must open its own.
void TstTransporteHttp::escrituraSaleUnaVez()
{
    QFETCH(QByteArray, metodo);
    QFETCH(bool, multipart);
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/productos", Respuesta::json(Json::array()));
    servidor.responder("*", "/ventas/1", Respuesta::json(Json::object()));
    esperar(ApiService::client().get(u"/productos"_s));
    servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);

    const Json cuerpo = {{"a", 1}};
    const QList<ParteMultipart> partes = {ParteMultipart{u"a"_s, "1", {}, {}}};
    const auto escribir = [&]() -> QCoro::Task<Json> {
        ApiClient &cliente = ApiService::client();
        if (multipart)
            return cliente.postMultipart(u"/ventas/1"_s, partes);
        if (metodo == "PUT")
            return cliente.put(u"/ventas/1"_s, cuerpo);
        if (metodo == "PATCH")
            return cliente.patch(u"/ventas/1"_s, cuerpo);
        if (metodo == "DELETE")
            return cliente.del(u"/ventas/1"_s);
        return cliente.post(u"/ventas/1"_s, cuerpo);
    };
    std::exception_ptr falla;
    try {
        esperar(escribir());
    } catch (...) {
        falla = std::current_exception();
    }
    QCOMPARE(ResultadoEscritura::de(falla).desenlace, DesenlaceEscritura::desconocida);
    QCOMPARE(servidor.cuenta("/ventas/1", metodo), 1);
}

// Every request names the app; the notification socket's test reads it on the socket.
void TstTransporteHttp::llevaElAgenteDeUsuario()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("*", "/ventas", Respuesta::json(Json::object()));
    const Json cuerpo = {{"a", 1}};
    const QList<ParteMultipart> partes = {
        ParteMultipart{u"f"_s, "pdf", u"a.pdf"_s, u"application/pdf"_s}};
    esperar(ApiService::client().get(u"/ventas"_s));
    esperar(ApiService::client().post(u"/ventas"_s, cuerpo));
    esperar(ApiService::client().postMultipart(u"/ventas"_s, partes));
    const QList<Solicitud> solicitudes = servidor.solicitudes();
    QCOMPARE(solicitudes.size(), 3);
    for (const Solicitud &s : solicitudes)
        QCOMPARE(s.encabezado("User-Agent"), agenteUsuario());
    QCOMPARE(solicitudes[2].parte(u"f"_s)->datos, QByteArray("pdf"));
}

void TstTransporteHttp::lecturaIlegible_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::newRow("dos largos") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 2\r\n\r\n[1,2,3]");
    QTest::newRow("largo y troceada")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "7\r\n[1,2,3]\r\n0\r\n\r\n");
    QTest::newRow("línea plegada")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nX-A: b\r\n c\r\n\r\n[1,2,3]");
    QTest::newRow("cabeza de 70 KiB") << cabezaLarga(70 * 1024);
    QTest::newRow("línea de estado rota")
        << QByteArray("HTTP/1.1 abc OK\r\nContent-Length: 7\r\n\r\n[1,2,3]");
    QTest::newRow("sin línea de estado") << QByteArray("basura\r\n\r\n");
}

// The server answered, in a form we do not read: a read fails saying so, once, and the server
// is not taken for unreachable.
void TstTransporteHttp::lecturaIlegible()
{
    QFETCH(QByteArray, respuesta);
    ServidorCrudo servidor(respuesta);
    EntornoAislado entorno(servidor.url());
    std::exception_ptr falla;
    try {
        esperar(ApiService::client().get(u"/ventas"_s));
    } catch (...) {
        falla = std::current_exception();
    }
    const std::optional<NetworkException> excepcion = networkExceptionDe(falla);
    QVERIFY(excepcion);
    QCOMPARE(excepcion->mensaje,
             u"El servidor respondió, pero su respuesta no se pudo leer. Intenta de nuevo."_s);
    QCOMPARE(excepcion->tipo, TipoErrorRed::servidorCaido);
    QVERIFY(!esProblemaDeConexion(falla));
    QCOMPARE(servidor.recibido.count("GET /ventas HTTP/1.1\r\n"), 1);
}

// A store's network may only reach the server through a proxy named in the environment.
void TstTransporteHttp::usaElProxyDelEntorno()
{
    EntornoProxy guarda;
    ServidorCrudo proxy("HTTP/1.1 201 Created\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
    EntornoAislado entorno(QUrl(u"http://tienda.invalid"_s));
    qputenv("http_proxy", proxy.url().toEncoded());
    const DesenlaceCrudo r = esperar(escribirCrudo());
    QCOMPARE(r.resultado.desenlace, DesenlaceEscritura::hecha);
    QVERIFY2(proxy.recibido.startsWith("POST http://tienda.invalid/ventas HTTP/1.1\r\n"),
             proxy.recibido.left(80).constData());
}

// A proxy that refuses to pass a plain request on answered in the server's place: the server got
// nothing, and the person reads that the network's proxy refused it.
void TstTransporteHttp::proxyQueRehusaLaSolicitud()
{
    QFETCH(QByteArray, respuesta);
    EntornoProxy guarda;
    ServidorCrudo proxy(respuesta);
    EntornoAislado entorno(QUrl(u"http://tienda.invalid"_s));
    qputenv("http_proxy", proxy.url().toEncoded());
    const DesenlaceCrudo r = esperar(escribirCrudo());
    QCOMPARE(r.resultado.desenlace, DesenlaceEscritura::rechazada);
    QVERIFY(r.resultado.rechazadaSinEfecto());
    QCOMPARE(r.resultado.mensaje, kTextoRechazoProxy);
    // No status of the server's: no page takes it for the server refusing this user or device.
    QVERIFY(!networkExceptionDe(r.resultado.falla)->statusCode);
    QVERIFY(proxy.recibido.startsWith("POST http://tienda.invalid/ventas HTTP/1.1\r\n"));
}

// A proxy that refuses the tunnel to the server was told where to go, never the request: the
// write surely did not leave, whatever the client retried.
void TstTransporteHttp::proxyQueRehusaElTunel()
{
    QFETCH(QByteArray, respuesta);
    EntornoProxy guarda;
    ProxyQueRehusa proxy(respuesta);
    EntornoAislado entorno(QUrl(u"https://tienda.invalid"_s));
    qputenv("https_proxy", proxy.url().toEncoded());
    const DesenlaceCrudo r = esperar(escribirCrudo());
    QCOMPARE(r.resultado.desenlace, DesenlaceEscritura::noEnviada);
    QCOMPARE(r.resultado.mensaje, kTextoRechazoProxy);
    QVERIFY2(proxy.recibido.startsWith("CONNECT tienda.invalid:443 HTTP/1.1\r\n"),
             proxy.recibido.left(80).constData());
    QVERIFY(!proxy.recibido.contains("POST"));
}

// A reader may take the body as it arrives; the limit holds all the same.
void TstTransporteHttp::sumideroRecibeElCuerpo()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    const QByteArray grande(3 * 1024 * 1024, 'x');
    servidor.responder("GET", "/lista", Respuesta::cruda(grande));
    const auto pedir = [&](qint64 limite, QByteArray &tomado) -> std::optional<ErrorHttp> {
        PeticionHttp peticion;
        peticion.metodo = "GET";
        peticion.ruta = u"/lista"_s;
        peticion.url = construirUrl(servidor.url(), peticion.ruta);
        peticion.limiteCuerpo = limite;
        peticion.sumidero = [&tomado](QByteArrayView datos) {
            tomado += datos;
            return true;
        };
        try {
            const RespuestaHttp r =
                esperar(enviarUnaVez(std::move(peticion), TiemposEspera{5s, {}, 5s, 10s}));
            if (!r.cuerpo.isEmpty())
                return ErrorHttp();
        } catch (const ErrorHttp &e) {
            return e;
        }
        return std::nullopt;
    };
    QByteArray tomado;
    QVERIFY(!pedir(4 * 1024 * 1024, tomado));
    QCOMPARE(tomado, grande);
    QByteArray corto;
    const std::optional<ErrorHttp> falla = pedir(1024 * 1024, corto);
    QVERIFY(falla);
    QCOMPARE(falla->tipo, TipoFallaHttp::cuerpoExcesivo);
    QVERIFY(corto.size() <= 1024 * 1024);
}

// A write to a server whose certificate cannot be verified never leaves: it is safe to say so.
void TstTransporteHttp::certificadoNoVerificadoEnUnaEscritura()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciarTls());
    EntornoAislado entorno(servidor.url());
    servidor.responder("POST", "/ventas", Respuesta::json(Json::object()));
    const DesenlaceCrudo r = esperar(escribirCrudo());
    QCOMPARE(r.resultado.desenlace, DesenlaceEscritura::noEnviada);
    QCOMPARE(r.resultado.mensaje, u"No se pudo verificar la seguridad del servidor."_s);
    QCOMPARE(servidor.total(), 0);
}

// The overall deadline runs from the first attempt: an attempt it cuts is not retried.
void TstTransporteHttp::plazoTotalCubreLosReintentos()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    ApiService::establecerTiemposPorDefectoParaPruebas(5s, 5s);
    ApiService::establecerPlazoTotalParaPruebas(1000ms);
    servidor.responder("GET", "/lento", Respuesta::nuncaResponde());
    servidor.responder("GET", "/goteo", Respuesta::gotea(100ms));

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
    QCOMPARE(goteo.tipo, TipoFallaHttp::tiempoRecepcion);
    QCOMPARE(servidor.cuenta("/goteo"), 1);
}

// A trim waits while a request is on its way: whoever waits for the answer allocates as it
// comes, and a trim holds the allocator's locks.
void TstTransporteHttp::recorteEsperaLaSolicitud()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("GET", "/lenta", Respuesta::json(Json::object()).conDemora(60s));
    auto cancelacion = std::make_shared<Cancelacion>();
    PeticionHttp peticion;
    peticion.metodo = "GET";
    peticion.ruta = u"/lenta"_s;
    peticion.url = construirUrl(servidor.url(), peticion.ruta);
    peticion.cancelacion = cancelacion;
    QCoro::Task<RespuestaHttp> solicitud =
        enviarUnaVez(std::move(peticion), TiemposEspera{5s, {}, 90s, 90s});
    QVERIFY(servidor.esperarSolicitudes(1));

    const int antes = recortesAparteIniciados();
    devolverMemoriaLibreAparte();
    QTRY_VERIFY(SinRecortesMientras::recorteRetenido());
    QCOMPARE(recortesAparteIniciados(), antes);

    cancelacion->cancelar();
    try {
        esperar(std::move(solicitud));
        QFAIL("a cancelled request came back with an answer");
    } catch (const ErrorHttp &e) {
        QCOMPARE(e.tipo, TipoFallaHttp::cancelado);
    }
    QTRY_COMPARE(recortesAparteIniciados(), antes + 1);
}

TOVARAL_PRUEBA(TstTransporteHttp)

#include "tst_transporte_http.moc"
