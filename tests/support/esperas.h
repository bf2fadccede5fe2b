// Tests wait for events, never for the clock: a QTRY on the state they check, a widget's own
// signal, the fake server's "received" and "answered" (esperarSolicitudes, esperarRespuestas),
// or the app's own count of work in flight (esperarCalma).
#pragma once

#include "core/utils/actividad.h"
#include "servidor_falso.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tvx::test {

// Until everything the app has started (requests, background tasks) has ended, the code that
// awaited each has run on, and what it queued on the loop has run too: the barrier before a
// check that something does NOT happen (no second request, no message, a stale answer dropped),
// which a fault would have done by then. False at the limit while work still runs (a request the
// server holds), which the caller's QVERIFY reports.
inline bool esperarCalma(std::chrono::milliseconds limite = std::chrono::seconds(20))
{
    QDeadlineTimer plazo(limite);
    for (;;) {
        const std::uint64_t antes = actividad::iniciadas();
        // Runs after everything queued before it.
        auto paso = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [paso] { *paso = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return *paso && actividad::pendientes() == 0; },
                             int(std::max<qint64>(plazo.remainingTime(), 0))))
            return false;
        // Nothing new started meanwhile: nothing is left to run.
        if (actividad::iniciadas() == antes)
            return true;
    }
}

// Until the server has sent its n-th answer to the route and the app has handled it (and
// everything else it started): a page that drops a stale answer has nothing else to show.
inline bool esperarQueLlegue(ServidorFalso &servidor, const Ruta &ruta, int n = 1,
                             const QByteArray &metodo = "*")
{
    return servidor.esperarRespuestas(ruta, n, metodo) && esperarCalma();
}

// The same for every request to the route received so far: the stale ones included.
inline bool esperarQueLleguenTodas(ServidorFalso &servidor, const Ruta &ruta,
                                   const QByteArray &metodo = "*")
{
    return esperarQueLlegue(servidor, ruta, servidor.cuenta(ruta, metodo), metodo);
}

// The last visible dialog of type D among the widget's children, once one shows; null when none
// does in time, which the caller's check of the null reports.
template <class D> D *esperarDialogo(const QWidget *raiz, int limiteMs = 5000)
{
    D *encontrado = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const auto dialogos = raiz->findChildren<D *>();
            for (D *d : dialogos)
                if (d->isVisible())
                    encontrado = d;
            return encontrado != nullptr;
        },
        limiteMs);
    return encontrado;
}

} // namespace tvx::test
