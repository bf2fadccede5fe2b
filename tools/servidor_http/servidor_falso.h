// A real HTTP/1.1 server on 127.0.0.1 for tests: the client under test talks to it over a socket,
// never through a mock. One per test, on a free port, inside the test's own event loop (answers,
// delays included, never block it), so tests run in parallel.
//
//     ServidorFalso servidor;
//     QVERIFY(servidor.iniciar());
//     ApiService::establecerUrlBaseParaPruebas(servidor.url());
//     servidor.responder("GET", "/auth/me", Respuesta::json(Json{{"id_usuario", "7"}}));
//     servidor.encolar("POST", Ruta::prefijo("/ventas"), Respuesta::error(500, u"x"_s)); // once
//     servidor.responderCon("GET", Ruta::regex("^/ventas/\\w+$"),
//                           [](const Solicitud &s) { return Respuesta::json(...); });
//     servidor.responder("GET", "/lento", Respuesta::json(...).conDemora(2s));
//     servidor.responder("GET", "/nunca", Respuesta::nuncaResponde());   // client times out
//     servidor.responder("GET", "/corte", Respuesta::cierraConexion());  // closed, no answer
//     servidor.responder("GET", "/goteo", Respuesta::gotea(1s));  // a byte a second, forever
//     ApiService::establecerUrlBaseParaPruebas(ServidorFalso::urlRechazada()); // refused
//     ... run the client ...
//     QVERIFY(servidor.esperarSolicitudes(1));
//     QCOMPARE(servidor.ultima().encabezado("Authorization"), QByteArray("Bearer abc"));
//     QCOMPARE(servidor.cuenta("/ventas", "POST"), 1);
//
// One-shot answers (encolar) go first, in order; then the route's lasting answer or callback.
// When several routes match, the one scripted last wins. Unscripted requests get
// 404 {"detail":"not scripted"}. Every request is logged, answered or not.
// An HTTP client may re-send a GET once by itself when a reused connection closes before any
// answer: script cierraConexion() as a lasting answer (or queue it twice) to make it see it.
// The app's writes always go out on a fresh connection, so one cierraConexion() is enough.
//     servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);  // applied, never answered
//     servidor.fijarEntrega(ServidorFalso::Entrega::aplicarDespues);  // closed, applied later:
//     servidor.aplicarAplazadas();                                     // ... now
//
// iniciarTls() serves https with a self-signed certificate: a default Qt client refuses it
// (SslHandshakeFailedError); one that adds certificado() to its CA list accepts it.
//
// The web socket "/ws/notificaciones" is served on the same port: the upgrade request is logged
// like any other, then enviarTexto/enviarBinario/cerrarWebSockets act on the open sockets.
// Scripting "GET /ws/notificaciones" answers the upgrade as plain HTTP instead (e.g. a 403),
// unless the script answers Respuesta::abreWebSocket().
//
// A test waits for events, never for time: servidor.esperarRespuestas("/ventas", 1) ends when
// the answer has left, and solicitudRecibida / respuestaEnviada carry the method and path for a
// QSignalSpy.
//
// Stateful server sides built on it: TokensFalsos (token renewal) and VentasFalsas (sales).
// The demo server (tools/servidor_demo) runs on it too: a fixed port, no request log, a body
// limit, its own answer for unknown routes and one line per answer through respuestaEnviada.
#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QWebSocketProtocol>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace tvx::test {

using Encabezados = QList<QPair<QByteArray, QByteArray>>;

// A path pattern: exact (the default), prefix or regular expression, matched on the path as
// sent on the wire (percent-encoded, without the query).
class Ruta
{
public:
    Ruta(const char *exacta) : Ruta(QString::fromUtf8(exacta)) {}
    Ruta(const QString &exacta) : _tipo(Tipo::exacta), _texto(exacta) {}
    static Ruta prefijo(const QString &inicio);
    static Ruta prefijo(const char *inicio) { return prefijo(QString::fromUtf8(inicio)); }
    static Ruta regex(const QString &patron);
    static Ruta regex(const char *patron) { return regex(QString::fromUtf8(patron)); }

    bool coincide(const QString &ruta) const;
    bool operator==(const Ruta &otra) const { return _tipo == otra._tipo && _texto == otra._texto; }

private:
    enum class Tipo { exacta, prefijo, regex };
    Ruta(Tipo tipo, const QString &texto);
    Tipo _tipo;
    QString _texto;
    QRegularExpression _regex;
};

struct ParteRecibida
{
    QString nombre;
    std::optional<QString> nombreArchivo;
    QByteArray tipoContenido; // empty when the part had no Content-Type
    QByteArray datos;
};

// One request as the server received it.
struct Solicitud
{
    QByteArray metodo;
    QString ruta;                            // as sent: percent-encoded, no query
    QByteArray consultaCruda;                // the query as sent, without "?"
    QList<QPair<QString, QString>> consulta; // decoded items, in order
    Encabezados encabezados;                 // in order, names as sent
    QByteArray cuerpo;
    std::optional<Json> json;    // the body parsed, when it is JSON
    QList<ParteRecibida> partes; // the parts of a multipart/form-data body

    // Case-insensitive; empty when absent.
    QByteArray encabezado(const QByteArray &nombre) const;
    bool tieneEncabezado(const QByteArray &nombre) const;
    // The first value of a query key; nullopt when absent.
    std::optional<QString> valorConsulta(const QString &clave) const;
    const ParteRecibida *parte(const QString &nombre) const;
};

// Holds the rest of an answer sent in parts (Respuesta::enPartes) until the test lets it go.
class Compuerta : public QObject
{
    Q_OBJECT
public:
    void abrir()
    {
        _abierta = true;
        emit abierta();
    }
    bool estaAbierta() const { return _abierta; }
signals:
    void abierta();

private:
    bool _abierta = false;
};

// What the server does with one request.
struct Respuesta
{
    enum class Modo {
        responder,          // send the status, headers and body
        nuncaResponder,     // keep the connection open, silent: the client must time out
        cerrarSinResponder, // close the connection without a byte of answer
        gotear,             // the headers, then one byte of body now and then, never all of it
        aceptarWebSocket,   // to an upgrade request: open the web socket
        enPartes,           // chunked: the body up to `corte` now, the rest once `compuerta` opens
    };

    int estado = 200;
    QByteArray cuerpo;
    Encabezados encabezados;
    std::chrono::milliseconds demora{0};
    Modo modo = Modo::responder;
    qsizetype corte = 0;
    std::shared_ptr<Compuerta> compuerta;

    static Respuesta json(const Json &cuerpo, int estado = 200);
    static Respuesta cruda(const QByteArray &cuerpo, const QByteArray &tipoContenido = "text/plain",
                           int estado = 200);
    static Respuesta vacia(int estado = 204);
    static Respuesta nuncaResponde();
    static Respuesta cierraConexion();
    // A 200 whose body trickles in one byte every `cada`, never finishing.
    static Respuesta gotea(std::chrono::milliseconds cada);
    static Respuesta abreWebSocket();
    // A 200 sent chunked: the first `corte` bytes of `cuerpo` at once, the rest when
    // `compuerta` opens (at once when it is open already).
    static Respuesta enPartes(const QByteArray &cuerpo, qsizetype corte,
                              std::shared_ptr<Compuerta> compuerta,
                              const QByteArray &tipoContenido = "application/json");
    // {"detail": texto} with the given status, the usual shape of a server error.
    static Respuesta error(int estado, const QString &detalle);

    Respuesta &conDemora(std::chrono::milliseconds espera);
    Respuesta &conEncabezado(const QByteArray &nombre, const QByteArray &valor);
};

using Respondedor = std::function<Respuesta(const Solicitud &)>;

class ServidorFalso : public QObject
{
    Q_OBJECT
public:
    explicit ServidorFalso(QObject *parent = nullptr);
    ~ServidorFalso() override;

    // Listens on 127.0.0.1 and the given port, 0 for one the system picks. False when it could not.
    bool iniciar(quint16 puerto = 0);
    // The same over TLS with a self-signed certificate made for this process.
    bool iniciarTls(quint16 puerto = 0);
    // Closes the listener and every connection. Scripts and the log stay.
    void detener();

    bool escuchando() const;
    bool esTls() const { return _tls; }
    quint16 puerto() const;
    // "http://127.0.0.1:port" (https for TLS) followed by the path.
    QUrl url(const QString &ruta = {}) const;
    QUrl urlWs(const QString &ruta = QStringLiteral("/ws/notificaciones")) const;
    // The certificate the TLS server presents, for a test that chooses to trust it.
    static QSslCertificate certificado();
    // A loopback address whose port refuses connections (bound once, then released).
    static QUrl urlRechazada();

    // ---- scripting; metodo "*" matches every method ------------------------------------------
    void responder(const QByteArray &metodo, const Ruta &ruta, const Respuesta &respuesta);
    void responderCon(const QByteArray &metodo, const Ruta &ruta, Respondedor respondedor);
    void encolar(const QByteArray &metodo, const Ruta &ruta, const Respuesta &respuesta);
    void encolar(const QByteArray &metodo, const Ruta &ruta, QList<Respuesta> respuestas);
    // Forgets every script (the log stays).
    void olvidarGuiones();
    // The answer to a request no script takes; 404 {"detail":"not scripted"} unless set.
    void fijarRespuestaPorDefecto(const Respuesta &respuesta);
    // A body longer than this gets 413 with a "detail", read and dropped without being kept.
    // No limit unless set.
    void fijarLimiteCuerpo(qint64 bytes);
    // How the answer to a write (any method but GET) leaves once its script has run and done
    // what it does: as scripted; not at all, the connection closed instead; or only after
    // `demora`, past the client's time-out. A write applied whose answer the client never gets;
    // the reloads that follow are answered as usual. `aplicarDespues` closes the connection at
    // once and holds the write unapplied (its script not run) until aplicarAplazadas(): a server
    // still at work while the client reloads.
    enum class Entrega { normal, aplicarYCerrar, aplicarYResponderTarde, aplicarDespues };
    void fijarEntrega(Entrega entrega,
                      std::chrono::milliseconds demora = std::chrono::milliseconds(0));
    // Runs the scripts of the writes held by `aplicarDespues`, in order of arrival; how many.
    int aplicarAplazadas();
    int aplazadas() const { return int(_aplazadas.size()); }
    // A long-running server keeps no log (the tests' helpers below then see nothing).
    void guardarRegistro(bool guardar) { _guardarRegistro = guardar; }

    // ---- request log --------------------------------------------------------------------------
    QList<Solicitud> solicitudes() const { return _registro; }
    QList<Solicitud> solicitudesA(const Ruta &ruta, const QByteArray &metodo = "*") const;
    int cuenta(const Ruta &ruta, const QByteArray &metodo = "*") const;
    int total() const { return int(_registro.size()); }
    const Solicitud &ultima() const; // the log must not be empty
    // Runs the event loop until the log holds at least n requests; false on time-out.
    bool esperarSolicitudes(int n, std::chrono::milliseconds espera = std::chrono::seconds(10));
    // Answers written so far to the matching requests (a closed connection counts: it is the
    // end the script chose); requests still held by a delay or never answered do not count.
    int respondidas(const Ruta &ruta, const QByteArray &metodo = "*") const;
    // Runs the event loop until n answers to the matching requests have left; false on time-out.
    bool esperarRespuestas(const Ruta &ruta, int n, const QByteArray &metodo = "*",
                           std::chrono::milliseconds espera = std::chrono::seconds(20));
    void limpiarRegistro()
    {
        _registro.clear();
        _respondidas.clear();
    }

    // ---- web socket ---------------------------------------------------------------------------
    int webSocketsAbiertos() const;
    // Runs the event loop until at least n sockets are open; false on time-out.
    bool esperarWebSockets(int n = 1, std::chrono::milliseconds espera = std::chrono::seconds(10));
    // The "token" query value of every upgrade, in order of arrival.
    QStringList tokensWebSocket() const;
    // To every open socket.
    void enviarTexto(const QString &texto);
    void enviarJson(const Json &valor);
    void enviarBinario(const QByteArray &datos);
    void
    cerrarWebSockets(QWebSocketProtocol::CloseCode codigo = QWebSocketProtocol::CloseCodeNormal,
                     const QString &motivo = {});

signals:
    // Once per request, as soon as it is read whole (before its script runs).
    void solicitudRecibida(const QByteArray &metodo, const QString &ruta);
    // Once per answer written (101 for an accepted web socket), with the time it took and the
    // query as sent (without "?").
    void respuestaEnviada(const QByteArray &metodo, const QString &ruta, int estado,
                          qint64 milisegundos, const QByteArray &consulta);

private:
    class Conexion;
    class Escucha;
    struct Guion
    {
        QByteArray metodo;
        Ruta ruta;
        QList<Respuesta> cola;
        Respondedor duradero;
    };

    bool _iniciar(bool tls, quint16 puerto);
    void _anotar(const Solicitud &solicitud);
    Guion &_guion(const QByteArray &metodo, const Ruta &ruta);
    std::optional<Respuesta> _respuestaPara(const Solicitud &solicitud);
    void _atender(Conexion *conexion, Solicitud solicitud, bool pideWebSocket);
    void _aceptarWebSocket(QTcpSocket *socket);

    std::unique_ptr<Escucha> _escucha;
    std::unique_ptr<QWebSocketServer> _servidorWs;
    QList<QPointer<QWebSocket>> _webSockets;
    QList<Conexion *> _conexiones;
    QList<Guion> _guiones; // most recent last; searched from the end
    QList<Solicitud> _registro;
    QList<Solicitud> _aplazadas;                    // writes held by Entrega::aplicarDespues
    QList<QPair<QByteArray, QString>> _respondidas; // method and path of each answer written
    std::optional<Respuesta> _porDefecto;
    qint64 _limiteCuerpo = -1;
    bool _guardarRegistro = true;
    Entrega _entrega = Entrega::normal;
    std::chrono::milliseconds _demoraEntrega{0};
    bool _tls = false;
};

} // namespace tvx::test

// For tests that take the delivery mode from a data row.
Q_DECLARE_METATYPE(tvx::test::ServidorFalso::Entrega)
