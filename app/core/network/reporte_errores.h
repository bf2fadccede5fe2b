#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace tvx {

// Sends an uncaught error to the server on a client of its own (no bearer token, no retries,
// 5 s to connect and 5 s to send). Never fails: whatever goes wrong is dropped.
QCoro::Task<> reportarErrorAlBackend(QString mensaje, QString tipoExcepcion,
                                     std::optional<QString> traceback = std::nullopt);

// For a catch that goes on without the step that failed: anything but a connection problem
// (expected offline, and said on screen where it matters) or the server's refusal (a 4xx, whose
// text the page shows) goes to the error report, so that no failure is dropped silently.
void reportarSalvoConexion(const std::exception_ptr &error);

} // namespace tvx
