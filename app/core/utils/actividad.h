// Work the app has started and not yet finished: requests in flight and background tasks. Each
// piece counts until the code that awaited it has taken its result and run on to its next wait,
// so a count back at zero means that everything started so far has been handled. Tests wait for
// that before they check that something did NOT happen (a stale answer dropped, no second request).
#pragma once

#include <cstdint>

namespace tvx::actividad {

// Held for as long as one piece of work runs (a local of the coroutine that does it). Its end is
// counted on the main thread's loop, after whatever the awaiting code runs at once.
class EnCurso
{
public:
    EnCurso();
    ~EnCurso();
    EnCurso(const EnCurso &) = delete;
    EnCurso &operator=(const EnCurso &) = delete;
};

// Pieces started and not yet counted as ended.
int pendientes();
// Pieces started since the process began.
std::uint64_t iniciadas();

} // namespace tvx::actividad
