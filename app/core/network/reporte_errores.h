#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// Sends an uncaught error to the server on a client of its own (no bearer token, no retries,
// 5 s to connect and 5 s to send). Never fails: whatever goes wrong is dropped.
QCoro::Task<> reportarErrorAlBackend(QString mensaje, QString tipoExcepcion,
                                     std::optional<QString> traceback = std::nullopt);

} // namespace tvx
