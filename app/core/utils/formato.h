#pragma once

#include <QDateTime>
#include <QString>

namespace tvx {

// es_MX integer grouping: 1,234,567 and -1,234.
QString formatearEntero(qint64 n);
// The text that agrees with n, its %1 the grouped count: "1 producto", "1,250 productos".
QString formatearCantidad(qint64 n, const QString &singular, const QString &plural);
// The app's one money format: "$1,234.50", "-$50.00" (minus first), two decimals.
QString formatearMoneda(double monto);
// Date and time of a wall-clock value, es_MX: "01/03/2025 04:00".
QString formatearFechaHora(const QDateTime &relojDeZona);
// Short forms of a wall-clock value: "01/03/25", "01/03/25 04:00" and "1/3/2025".
QString formatearFechaCorta(const QDateTime &relojDeZona);
QString formatearFechaHoraCorta(const QDateTime &relojDeZona);
QString formatearFechaSinCeros(const QDateTime &relojDeZona);
// A server instant shown in the active zone with a QDateTime pattern; "—" when it is missing
// or unreadable (an unknown date must never read as the moment it was shown).
QString formatearInstante(const QDateTime &instanteUtc, const QString &patron);

// A payment method code as people read it ("efectivo" gives "Efectivo"); an unknown code as sent.
QString etiquetaMetodoPago(const QString &codigo);

} // namespace tvx
