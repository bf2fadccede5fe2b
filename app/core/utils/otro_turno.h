// Work put off to a later turn of the event loop, after what is already waiting there.
#pragma once

#include <functional>

class QObject;

namespace tvx {

// Runs `accion` on a later turn, unless `contexto` is gone by then. Unlike
// QTimer::singleShot(0), which posts an event that runs before any timer, it waits as a timer:
// the timers already due (the fade, a spinner) run first.
void enOtroTurno(QObject *contexto, std::function<void()> accion);

} // namespace tvx
