// What both tabs of the returns page share: their formats, their message bar and the reading
// of a write's failure.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace tvx {

class BarraMensaje;

// Money as "$1,234.50".
QString fmtDevoluciones(double monto);
// "dd/MM/yy HH:mm" in the active zone; "—" for an unknown date.
QString fechaDevoluciones(const std::optional<QDateTime> &instante);
// "Efectivo", "Tarjeta", "Transferencia", "Nota de crédito"; any other code as sent.
QString etiquetaMetodoReembolso(const QString &codigo);

// The bar at the bottom of `pagina`: red (700) for an error, green (700) otherwise. Nothing
// when the page is gone.
BarraMensaje *mensajeDevoluciones(QWidget *pagina, const QString &texto, bool error = false);

} // namespace tvx
