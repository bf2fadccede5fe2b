// One attempt of one HTTP request, carried by libcurl for every method, with our own time-outs
// and our own record of who aborted it and whether any byte of the request left.
#pragma once

#include "core/network/api_service.h"
#include "core/network/network_exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

// The largest answer body read into memory, unless the request asks for another: a write's
// answer is a small JSON document, a read may be a whole list.
inline constexpr qint64 limiteRespuestaEscritura = qint64(4) * 1024 * 1024;
inline constexpr qint64 limiteRespuestaLectura = qint64(256) * 1024 * 1024;

struct PeticionHttp
{
    QByteArray metodo; // "GET", "POST", ...
    QString ruta;      // as the caller gave it; only for the error
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> encabezados;
    QByteArray cuerpo;
    std::optional<QList<ParteMultipart>> partes; // a multipart body
    std::shared_ptr<Cancelacion> cancelacion;
    std::optional<qint64> limiteCuerpo; // by default one of the two above, by method
    // When set, a 2xx answer's body is handed over here as it arrives instead of kept; false
    // stops the exchange. The limit still applies.
    std::function<bool(QByteArrayView)> sumidero;
};

struct RespuestaHttp
{
    int status = 0;
    QByteArray cuerpo; // empty when a sumidero took it
    // A write answered 2xx with a body over its limit: done, and the body was not read.
    bool cuerpoDescartado = false;
};

// "Tovaral/<version> (<system>)", sent with every request and the notification socket: the
// server's list of sessions names the system it finds there, so a person can tell this PC's
// session from the others.
QByteArray agenteUsuario();

// Sends once. A method that is not safe to repeat goes out on a fresh connection that is closed
// afterwards and follows no redirect, so nothing below us can send it a second time.
// An answer of 200-299 is returned; anything else is thrown as ErrorHttp (without a cause:
// translating is the caller's business), whose quizaLlego tells whether any byte of the request
// itself left (a proxy's tunnel is part of connecting).
QCoro::Task<RespuestaHttp> enviarUnaVez(PeticionHttp peticion, TiemposEspera tiempos);

// A multipart/form-data body and its Content-Type.
QPair<QByteArray, QByteArray> cuerpoMultipart(const QList<ParteMultipart> &partes);

// The base address followed by a path whose segments are already encoded, and the query with
// every key and value percent-encoded.
QUrl construirUrl(const QUrl &base, const QString &ruta,
                  const QList<QPair<QString, QString>> &consulta = {});

// A wait that a cancellation cuts short; true when it ran its full length.
QCoro::Task<bool> esperarSalvoCancelacion(std::chrono::milliseconds duracion,
                                          std::shared_ptr<Cancelacion> cancelacion);

} // namespace tvx
