// The server's real-time notifications for the signed-in user, over one web socket that is
// opened again 5 s after every close or failure until the service is stopped.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;
class QWebSocket;

namespace tvx {

struct NotificacionTiempoReal
{
    QString tipo;
    QString titulo;
    QString detalle;

    // A text frame holding a JSON object (whose "datos", when present, is an object); nullopt
    // for anything else.
    static std::optional<NotificacionTiempoReal> desdeMensaje(const QString &mensaje);
};

class NotificacionesService : public QObject
{
    Q_OBJECT
public:
    using LectorToken = std::function<QCoro::Task<std::optional<QString>>()>;

    // Without a reader the stored access token is read; tests may pass their own.
    explicit NotificacionesService(QObject *parent = nullptr, LectorToken leerToken = {});
    ~NotificacionesService() override;

    // Starts the service and makes one attempt; returns once the socket is opening (or the
    // attempt gave up and a retry is scheduled).
    QCoro::Task<> conectar();
    // Stops: no attempt follows and no timer stays pending.
    void desconectar();
    // Stops for good: the service never connects or notifies again.
    void dispose();

    bool conectado() const;
    bool reintentoPendiente() const;

    // ws/wss on the base address's host and port, path "/ws/notificaciones", the token as the
    // query value "token".
    static QUrl construirUri(const QUrl &base, const QString &token);

    // Tests shorten the wait before a new attempt (5 s otherwise).
    static void establecerEsperaReintentoParaPruebas(std::chrono::milliseconds espera);

signals:
    // The notification stream: every listener connected at that moment gets it; nothing is kept.
    void notificacion(const tvx::NotificacionTiempoReal &notificacion);

private:
    QCoro::Task<> _intentarConectar();
    void _programarReintento();
    void _olvidarConexion(bool cerrar);
    void _procesarMensaje(const QString &mensaje);

    LectorToken _leerToken;
    QPointer<QWebSocket> _socket;
    QTimer *_reintento = nullptr;
    bool _detenido = true;
    bool _cerrado = false;
    // Bumped by every stop, so an attempt that was reading the token when the service was
    // stopped (and perhaps started again) does not open a second socket.
    quint64 _generacion = 0;
    bool _tokenIlegible = false; // reported once per run of failed reads, not every 5 s
};

} // namespace tvx
