/*
 * Keeps a web socket open and turns each valid text frame into a signal. conectar runs
 * _intentarConectar, which waits for the token and then opens the socket; a missing token, an
 * error or a disconnection leads to _programarReintento, whose timer starts the next attempt.
 * _detenido ends that loop, _cerrado ends it for good, and _generacion tells an attempt that a
 * stop happened while it waited.
 */
#include "core/services/notificaciones_service.h"

#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/network/transporte_http.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

#include <QAbstractSocket>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

#include <utility>

namespace tvx {

namespace {

// Shared by all instances; a new value counts from the next retry scheduled, not for a timer
// already running.
std::chrono::milliseconds g_esperaReintento = std::chrono::seconds(5);

// Any JSON kind in its text form; absent or null is "".
QString textoDeNotificacion(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    if (!valor)
        return {};
    if (auto texto = formaTexto(*valor))
        return *texto;
    // What formaTexto declines is written as compact JSON, an array perhaps as "[1,2]", so an odd
    // field does not cost the whole notification.
    return deStd(valor->dump());
}

} // namespace

std::optional<NotificacionTiempoReal> NotificacionTiempoReal::desdeMensaje(const QString &mensaje)
{
    Json valor;
    try {
        valor = parsearJson(mensaje.toUtf8());
    } catch (const ErrorDecodificacion &) {
        // Dropped, not thrown: this runs inside a socket's signal, and Qt does not support
        // exceptions leaving a slot.
        return std::nullopt;
    }
    if (!valor.is_object())
        return std::nullopt;
    // Only the kind of "datos" is checked; its content is not kept.
    if (const Json *datos = opcional(valor, "datos"); datos && !datos->is_object())
        return std::nullopt;
    return NotificacionTiempoReal{textoDeNotificacion(valor, "tipo"),
                                  textoDeNotificacion(valor, "titulo"),
                                  textoDeNotificacion(valor, "detalle")};
}

NotificacionesService::NotificacionesService(QObject *parent, LectorToken leerToken)
    : QObject(parent), _leerToken(std::move(leerToken)), _reintento(new QTimer(this))
{
    if (!_leerToken)
        _leerToken = [] { return AuthSession().leerToken(); };
    _reintento->setSingleShot(true);
    // The task is not awaited, so the attempt handles its own failures.
    connect(_reintento, &QTimer::timeout, this, [this] { _intentarConectar(); });
}

NotificacionesService::~NotificacionesService()
{
    desconectar();
}

// Does nothing after dispose, but works again after desconectar. Called while connected, it
// replaces the current socket.
QCoro::Task<> NotificacionesService::conectar()
{
    if (_cerrado)
        co_return;
    _detenido = false;
    co_await _intentarConectar();
}

void NotificacionesService::desconectar()
{
    _detenido = true;
    ++_generacion;
    _reintento->stop();
    _olvidarConexion(true);
}

void NotificacionesService::dispose()
{
    desconectar();
    _cerrado = true;
}

bool NotificacionesService::conectado() const
{
    // The socket exists from the moment it starts opening, so having one is not enough.
    return _socket && _socket->state() == QAbstractSocket::ConnectedState;
}

bool NotificacionesService::reintentoPendiente() const
{
    return _reintento->isActive();
}

// An https base on port 8443 with token "a+b" gives wss, port 8443 and the query "token=a%2Bb".
// Any other scheme gives ws, and the base's own path is dropped.
QUrl NotificacionesService::construirUri(const QUrl &base, const QString &token)
{
    QUrl uri;
    uri.setScheme(base.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    uri.setHost(base.host());
    // Without an explicit port this passes -1, which leaves the port unset.
    uri.setPort(base.port());
    uri.setPath(QStringLiteral("/ws/notificaciones"));
    // Encoded by hand: QUrlQuery leaves "+" as is, which a server reads as a space.
    uri.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(token)),
                 QUrl::StrictMode);
    return uri;
}

void NotificacionesService::establecerEsperaReintentoParaPruebas(std::chrono::milliseconds espera)
{
    g_esperaReintento = espera;
}

QCoro::Task<> NotificacionesService::_intentarConectar()
{
    if (_detenido)
        co_return;
    // The service may be destroyed during the wait; this pointer then turns null.
    QPointer self(this);
    const quint64 generacion = _generacion;

    // Read afresh on every attempt: the HTTP client may have renewed it meanwhile.
    std::optional<QString> token;
    // Tells a failed read from a successful one that found no token.
    bool leido = false;
    try {
        token = co_await _leerToken();
        leido = true;
    } catch (...) {
        // Tried again later like a missing token; the store's failure is worth knowing.
        if (self && !std::exchange(_tokenIlegible, true))
            reportarExcepcionActual();
    }
    // self goes first, because the other two conditions read members.
    if (!self || _detenido || generacion != _generacion)
        co_return;
    if (leido)
        _tokenIlegible = false;
    if (!token || token->isEmpty()) {
        _programarReintento();
        co_return;
    }

    try {
        _olvidarConexion(true);
        auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        _socket = socket;
        // Connected before open, so no early signal is missed.
        connect(socket, &QWebSocket::textMessageReceived, this,
                &NotificacionesService::_procesarMensaje);
        // One failure may raise both this signal and the error; the first to arrive cuts the
        // socket off, so the wait starts once.
        connect(socket, &QWebSocket::disconnected, this,
                &NotificacionesService::_programarReintento);
        connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                &NotificacionesService::_programarReintento);
        // Named like every other request, so the server's list of sessions can tell it apart.
        QNetworkRequest solicitud(construirUri(ApiService::urlBase(), *token));
        solicitud.setRawHeader("User-Agent", agenteUsuario());
        socket->open(solicitud);
    } catch (...) {
        reportarExcepcionActual();
        _programarReintento();
    }
}

void NotificacionesService::_programarReintento()
{
    _olvidarConexion(false);
    if (_detenido)
        return;
    _reintento->start(g_esperaReintento);
}

void NotificacionesService::_olvidarConexion(bool cerrar)
{
    if (!_socket)
        return;
    QWebSocket *socket = _socket;
    // Forgotten and disconnected before closing: otherwise the signal from close() would reach
    // _programarReintento and start a retry after a deliberate stop.
    _socket = nullptr;
    disconnect(socket, nullptr, this, nullptr);
    // Called from the socket's own signals too: it is deleted later, never here.
    if (cerrar)
        socket->close();
    socket->deleteLater();
}

void NotificacionesService::_procesarMensaje(const QString &mensaje)
{
    if (_cerrado)
        return;
    // The local variable hides the signal of the same name, hence this->.
    if (auto notificacion = NotificacionTiempoReal::desdeMensaje(mensaje))
        emit this->notificacion(*notificacion);
}

} // namespace tvx
