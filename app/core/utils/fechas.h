// Server timestamps are UTC instants; the app shows them as wall-clock values of the active zone.
// A wall-clock value carries the zone's clock fields in a UTC QDateTime: it is for formatting
// and comparing calendar dates, not an instant.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

inline const QString kZonaPorDefecto = QStringLiteral("America/Mexico_City");

QString zonaHorariaActiva();
void establecerZonaHorariaActiva(const QString &zona);

// Null (an invalid QDateTime) when the value is null or does not parse; never throws.
QDateTime parsearFechaUtc(const QString &valor);
QDateTime parsearFechaUtc(const std::optional<QString> &valor);
QDateTime parsearFechaUtc(const Json &valor);

QDateTime enZona(const QDateTime &instante, const QString &zona);
QDateTime enZonaActiva(const QDateTime &instante);
QDateTime ahoraEnZona(const QString &zona);
QDateTime hoyEnZona(const QString &zona);

} // namespace tvx
