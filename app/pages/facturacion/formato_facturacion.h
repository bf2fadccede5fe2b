// What the invoicing tabs share: the date form, the invoice states' badges and the notice for a
// request the server took without a readable answer.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

// "dd/MM/yy HH:mm" in the active zone; "—" for an unknown date.
QString fechaFacturacion(const std::optional<QDateTime> &instante);

// The badge of an invoice state: its text and colour; an unknown state in capitals, light grey.
QString etiquetaEstadoFactura(const QString &estado);
QColor colorEstadoFactura(const QString &estado);

// The server took the request but its answer could not be read: the outcome shows in the history.
QString textoEnviadaSinRespuesta();

} // namespace tvx
