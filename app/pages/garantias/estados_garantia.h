// What the warranties page's tabs share: the claim states' labels and colours, the page's money
// and date formats and its red message bar.
#pragma once

#include "core/utils/colores.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <chrono>

#include <exception>

#include <optional>

class QWidget;

namespace tvx {

class BarraMensaje;

// "RECIBIDO", "REVISIÓN TÉCNICA", ...; an unknown code in upper case. Exact, case-sensitive.
QString labelEstadoRma(const QString &codigo);
// The state's badge colour; light grey for an unknown code.
QRgb colorEstadoRma(const QString &codigo);

// Money as "$1,234.50".
QString fmtGarantias(double monto);
// "dd/MM/yy HH:mm" in the active zone; "—" for an unknown date.
QString fechaGarantias(const std::optional<QDateTime> &instante);

// A core state's colour: amber for "pendiente" and any unknown code.
QRgb colorEstadoCasco(const QString &codigo);

inline constexpr QRgb kRojoBarraGarantias = colores::rojoOscuro;
inline constexpr QRgb kVerdeBarraGarantias = colores::verdeOscuro;
// The green bar of a done charge, in the same place as the red one.
BarraMensaje *exitoGarantias(QWidget *pagina, const QString &texto);
// A red bar at the bottom of `pagina` (nothing when it is gone), taking the place of the one
// on screen.
BarraMensaje *errorGarantias(QWidget *pagina, const QString &texto);
// A failure's text; orange when a write went out without an answer.
BarraMensaje *errorGarantias(QWidget *pagina, const std::exception_ptr &falla);
// Where a write's guard tells about it on these pages: green as a done charge, orange for as
// long as given.
BarraMensaje *avisoDeGuardiaGarantias(QWidget *pagina, const QString &texto, bool exito,
                                      std::chrono::milliseconds duracion);

} // namespace tvx
