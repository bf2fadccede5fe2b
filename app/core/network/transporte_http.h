// One attempt of one HTTP request, with our own time-outs and our own record of who aborted it.
// Qt has a single transfer time-out and reports a time-out and a cancel with the same code, so
// each phase (connect, send, receive) gets its own timer here.
#pragma once

#include "core/network/api_service.h"
#include "core/network/network_exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tvx {

struct TiemposEspera
{
    std::optional<std::chrono::milliseconds> conexion;
    std::optional<std::chrono::milliseconds> envio;
    // Longest silence while the answer is awaited or arrives.
    std::optional<std::chrono::milliseconds> recepcion;
    // The whole exchange, however the data trickles in.
    std::optional<std::chrono::milliseconds> total;
};

// The largest answer body read into memory.
inline constexpr qint64 limiteCuerpoPorDefecto = qint64(256) * 1024 * 1024;

struct PeticionHttp
{
    QByteArray metodo; // "GET", "POST", ...
    QString ruta;      // as the caller gave it; only for the error
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> encabezados;
    QByteArray cuerpo;
    std::optional<QList<ParteMultipart>> partes; // a multipart body
    std::shared_ptr<Cancelacion> cancelacion;
    qint64 limiteCuerpo = limiteCuerpoPorDefecto;
};

struct RespuestaHttp
{
    int status = 0;
    QByteArray cuerpo;
};

// "Tovaral/<version> (<system>)", sent with every request: the server's list of sessions names
// the system it finds there, so a person can tell this PC's session from the others.
QByteArray agenteUsuario();

// Sends once. A method that is not safe to repeat goes out on a connection of its own, never
// through Qt's HTTP layer, which would send it again on a connection closed before the answer.
// An answer of 200-299 is returned; anything else is thrown as ErrorHttp (without
// a cause: translating is the caller's business).
QCoro::Task<RespuestaHttp> enviarUnaVez(QNetworkAccessManager &red, PeticionHttp peticion,
                                        TiemposEspera tiempos);

// The base address followed by a path whose segments are already encoded, and the query with
// every key and value percent-encoded.
QUrl construirUrl(const QUrl &base, const QString &ruta,
                  const QList<QPair<QString, QString>> &consulta = {});

// A wait that a cancellation cuts short; true when it ran its full length.
QCoro::Task<bool> esperarSalvoCancelacion(std::chrono::milliseconds duracion,
                                          std::shared_ptr<Cancelacion> cancelacion);

} // namespace tvx
