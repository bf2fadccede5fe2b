#include "core/plataforma/prioridad_hilo.h"

#include <QThread>

#include <algorithm>
#include <cerrno>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace tvx {

void bajarPrioridadDelHilo()
{
    thread_local bool bajada = false;
    if (bajada)
        return;
    bajada = true;
#if defined(Q_OS_LINUX)
    // Qt's thread priorities do nothing under Linux's normal scheduling; a thread's own nice
    // value does. A few steps: below the UI thread, still far above idle.
    constexpr int kPasosAbajo = 8;
    const auto hilo = id_t(syscall(SYS_gettid));
    errno = 0;
    const int actual = getpriority(PRIO_PROCESS, hilo);
    if (errno == 0)
        setpriority(PRIO_PROCESS, hilo, std::min(actual + kPasosAbajo, 19));
#else
    QThread::currentThread()->setPriority(QThread::LowPriority);
#endif
}

} // namespace tvx
