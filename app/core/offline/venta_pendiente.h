#pragma once

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

// One sale charged without connection, waiting in the offline queue to reach the server.
struct VentaPendiente
{
    static QString estadoPendiente() { return QStringLiteral("pendiente"); }
    static QString estadoError() { return QStringLiteral("error"); }
    // Written before its request left; found on a later start, it was cut off by a crash.
    static QString estadoEnviando() { return QStringLiteral("enviando"); }

    QString idVentaLocal; // the payload's "id_venta_local"
    Json payload;         // the body of POST "/ventas", replayed unchanged
    QDateTime creadoEn;   // the PC's local time when the sale was queued
    QString estado = estadoPendiente();
    std::optional<QString> ultimoError;

    // The stored record, keys in a fixed order.
    Json toJson() const;
    // Throws ErrorDecodificacion when the record does not have this shape.
    static VentaPendiente fromJson(const Json &json);
};

} // namespace tvx
