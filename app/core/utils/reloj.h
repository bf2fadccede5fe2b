#pragma once

#include <QDateTime>

#include <functional>

namespace tvx {

// The current instant in UTC. Tests replace the clock with a settable instant.
QDateTime ahoraUtc();
void establecerRelojParaPruebas(std::function<QDateTime()> reloj); // empty restores the system clock

} // namespace tvx
