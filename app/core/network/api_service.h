#pragma once

#include "core/network/network_exception.h"
#include "core/utils/json_fwd.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tvx {

// Lets a caller abort a running request; the caller then gets TipoErrorRed::desconocido.
class Cancelacion : public QObject
{
    Q_OBJECT
public:
    void cancelar();
    bool cancelada() const { return _cancelada; }
signals:
    void canceladaSenal();

private:
    bool _cancelada = false;
};

struct ParteMultipart
{
    QString nombre;
    QByteArray datos;
    std::optional<QString> nombreArchivo; // set for a file part
    QString tipoContenido;                // e.g. "application/pdf"; empty for a plain field
};

struct OpcionesSolicitud
{
    // Query keys in this order; values are percent-encoded by the client.
    QList<QPair<QString, QString>> consulta;
    QList<QPair<QByteArray, QByteArray>> encabezados;
    std::optional<std::chrono::milliseconds> tiempoEnvio;     // none by default
    std::optional<std::chrono::milliseconds> tiempoRecepcion; // 10 s by default
    std::optional<std::chrono::milliseconds> tiempoConexion;  // 10 s by default
    // The whole exchange, trickled answers included: 60 s by default; uploads such as imports
    // ask for more.
    std::optional<std::chrono::milliseconds> tiempoTotal;
    std::shared_ptr<Cancelacion> cancelacion;
    // The largest answer read: 4 MiB for a write, 256 MiB for a read unless given.
    std::optional<qint64> limiteRespuesta;
    // A 2xx answer's body handed over as it arrives instead of returned (see PeticionHttp);
    // false stops it. A request whose body began to arrive is never sent again.
    std::function<bool(QByteArrayView)> sumidero;
};

// The shared HTTP client. Paths are relative to the base address ("/ventas"). Answers come back
// decoded as JSON (an empty body is null). Failures are thrown as ErrorHttp.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    QCoro::Task<Json> get(const QString &ruta, OpcionesSolicitud opciones = {});
    // The answer's body as it came, for a caller that reads it elsewhere (a large list parsed
    // on a worker); decodificarCuerpo gives what get() would have.
    QCoro::Task<QByteArray> getCuerpo(const QString &ruta, OpcionesSolicitud opciones = {});
    // A write without a body. Overloads rather than a default body: a default of
    // std::optional<Json> would need the whole JSON type in every unit that includes this.
    QCoro::Task<Json> post(const QString &ruta);
    QCoro::Task<Json> put(const QString &ruta);
    QCoro::Task<Json> patch(const QString &ruta);
    QCoro::Task<Json> del(const QString &ruta);
    QCoro::Task<Json> post(const QString &ruta, std::optional<Json> cuerpo,
                           OpcionesSolicitud opciones = {});
    QCoro::Task<Json> put(const QString &ruta, std::optional<Json> cuerpo,
                          OpcionesSolicitud opciones = {});
    QCoro::Task<Json> patch(const QString &ruta, std::optional<Json> cuerpo,
                            OpcionesSolicitud opciones = {});
    QCoro::Task<Json> del(const QString &ruta, std::optional<Json> cuerpo,
                          OpcionesSolicitud opciones = {});
    // A multipart/form-data POST; the body is rebuilt for every re-send.
    QCoro::Task<Json> postMultipart(const QString &ruta, QList<ParteMultipart> partes,
                                    OpcionesSolicitud opciones = {});

    struct Solicitud;

private:
    QCoro::Task<Json> _json(std::shared_ptr<const Solicitud> solicitud);
    // One attempt: sent once, then on failure the silent renewal or the retries, and the
    // translation. Re-sent requests come through here again with their count.
    QCoro::Task<QByteArray>
    _intento(std::shared_ptr<const Solicitud> solicitud, int intentos, bool sinRenovar,
             QDeadlineTimer plazo = QDeadlineTimer(QDeadlineTimer::Forever));
    // After a 401: renews the sign-in once for everyone waiting, sends the request again, or
    // ends the sign-in.
    QCoro::Task<QByteArray> _renovarYReenviar(std::shared_ptr<const Solicitud> solicitud,
                                              int intentos, QDeadlineTimer plazo, ErrorHttp falla);
    // Sends again what may be sent again; otherwise, or when that fails too, throws `falla`.
    QCoro::Task<QByteArray> _reintentarOFallar(std::shared_ptr<const Solicitud> solicitud,
                                               int intentos, bool sinRenovar, QDeadlineTimer plazo,
                                               bool entregado, ErrorHttp falla);
};

// An answer's body as JSON: null when empty, the text itself when it is not JSON (for the caller
// to refuse). Safe on any thread.
Json decodificarCuerpo(const QByteArray &cuerpo);

// Percent-encodes an id or any outside text for use as one path segment.
QString segmento(const QString &valor);
QString segmento(qint64 valor);

// While one lives, an ended sign-in waits to open the sign-in page until the last one goes: a
// page that lost its request to it says so first, with what was typed still on screen.
class RetencionCierreSesion
{
public:
    RetencionCierreSesion();
    ~RetencionCierreSesion();
    RetencionCierreSesion(const RetencionCierreSesion &) = delete;
    RetencionCierreSesion &operator=(const RetencionCierreSesion &) = delete;
};

class ApiService
{
public:
    ApiService() = delete;
    static ApiClient &client();
    static QUrl urlBase();
    // Tests point every client of the app at the fake server.
    static void establecerUrlBaseParaPruebas(const QUrl &url);
    // Filled by the navigator: replaces every page with "/login" when the sign-in expires.
    static void establecerAccionSesionExpirada(std::function<void()> accion);
    // Why the last sign-in ended, for the sign-in page to say ("Tu sesión terminó; …").
    static QString motivoSesionExpirada();

    // The shared client's connect and receive time-outs (10 s each); the token renewal uses
    // them too. Tests shorten them; nothing else changes them.
    static std::chrono::milliseconds tiempoConexionPorDefecto();
    static std::chrono::milliseconds tiempoRecepcionPorDefecto();
    static void establecerTiemposPorDefectoParaPruebas(std::chrono::milliseconds conexion,
                                                       std::chrono::milliseconds recepcion);
    // Requests other than reads sent so far (UI thread): an answer to a read that left before
    // the last one may not show what it changed.
    static quint64 escriturasEnviadas();
    // The overall deadline of a request (60 s), the renewal's included.
    static std::chrono::milliseconds plazoTotalPorDefecto();
    static void establecerPlazoTotalParaPruebas(std::chrono::milliseconds plazo);
};

} // namespace tvx
