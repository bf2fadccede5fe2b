// Tests wait for events, never for the clock: a QTRY on the state they check, a widget's own
// signal, or the fake server's "received" and "answered" (esperarSolicitudes, esperarRespuestas).
// The one exception lives here.
#pragma once

#include "servidor_falso.h"

#include <QWidget>
#include <QtTest>

#include <chrono>

namespace tvx::test {

// A check that something does NOT happen (no second request, no message, a stale answer
// dropped) has no event to wait for. The test first waits for what can be awaited, then turns
// the loop for this window, in which a fault would show. A slow machine may let a fault slip
// past; it never fails a sound build, and the window is no part of what is checked.
inline void ventanaDeQuietud(std::chrono::milliseconds ventana = std::chrono::milliseconds(200))
{
    QTest::qWait(int(ventana.count()));
}

// Until the server has sent its n-th answer to the route, then a short quiet window: the client
// reads answers on Qt's network thread, and a page that drops one has nothing to signal.
inline bool esperarQueLlegue(ServidorFalso &servidor, const Ruta &ruta, int n = 1,
                             const QByteArray &metodo = "*")
{
    if (!servidor.esperarRespuestas(ruta, n, metodo))
        return false;
    ventanaDeQuietud(std::chrono::milliseconds(100));
    return true;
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
