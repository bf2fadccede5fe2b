// The app's thread pools and what may run on each. One rule holds for every one of them: no task
// on a pool ever blocks waiting for work queued on a pool, its own or another. Qt's painting hands
// parts of large fills to the global pool and waits for them, and a two-core PC has two threads
// there: a task that waited for queued work once took the last thread and froze the window for
// good; a worker that waits for another pool's queue keeps everything queued behind it waiting.
// Waits for queued work happen on the UI thread's coroutines only (co_await), never by blocking.
//
// - poolDeTrabajo(): the app's background work: enSegundoPlano tasks, the helpers of repartir,
//   the catalog's cutter and the putting together of its lots, freeing large values apart.
// - poolDeLectores(): the catalog's run readers, half the cores, below the UI thread's priority;
//   each takes the runs queued for it and ends, waiting for none.
// - colaGuardados(): the catalog cache's single writer thread: its writes one after another in
//   the order queued, and the reads and stock updates that must see them (enColaGuardados); its
//   tasks may use repartir, never wait for another pool.
// - poolRecortes(): giving freed memory back (devolverMemoriaLibreAparte), one trim at a time,
//   at the priority of the UI thread that starts its thread: a trim holds the allocator's locks,
//   which the UI thread waits for.
// - QThreadPool::globalInstance(): Qt's painting helpers only, capped to one thread kept alive
//   (limitarPoolGlobalAlPintado); nothing of the app's own runs there.
//
// The tasks of the first three run below the UI thread's priority (bajarPrioridadDelHilo, which
// stays with the thread), so that a window on a two-core PC is not kept waiting for a core by
// lists decoded in the background.
//
// Work split in parts (repartir) runs on the calling thread, helped only by threads that are free
// at that moment: it never waits for work that is still queued.
#pragma once

#include "core/utils/actividad.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace tvx {

QThreadPool &poolDeTrabajo();
QThreadPool &poolDeLectores();
QThreadPool &colaGuardados();
QThreadPool &poolRecortes();
// Starts `tarea` on `pool`, one of the first three above, below the UI thread's priority.
void arrancarEnPool(QThreadPool &pool, std::function<void()> tarea);
// Caps Qt's global pool for painting (see above); once, with the theme.
void limitarPoolGlobalAlPintado();
// Whether the calling thread belongs to one of the pools above: a blocking wait for queued work
// must never run there.
bool enHiloDePool();

// Runs `trabajo(i)` for every i in [0, partes) and returns when all have run. The calling thread
// takes parts itself; threads of poolDeTrabajo that are idle right now take parts beside it.
// Safe on any thread, a pool thread included. The first exception thrown by a part is rethrown
// once every part that started has ended.
void repartir(qsizetype partes, const std::function<void(qsizetype)> &trabajo);

namespace detalle {
// Runs `trabajo` on `pool`; the task ends once it has run. Out of line so that QtConcurrent and
// QCoro's future support stay out of every unit that starts work on a pool.
QCoro::Task<void> ejecutarEnPool(QThreadPool &pool, std::function<void()> trabajo);
} // namespace detalle

// Runs `trabajo` on `pool` and awaits it from the coroutine; what it throws is rethrown here.
template <typename F> QCoro::Task<std::invoke_result_t<F &>> enPool(QThreadPool &pool, F trabajo)
{
    const actividad::EnCurso enCurso;
    using Valor = std::invoke_result_t<F &>;
    struct Resultado
    {
        std::optional<Valor> valor;
        std::exception_ptr error;
    };
    // Shared with the pool's task, which may outlive a caller that drops this one. The work
    // itself is owned by that task alone, so it ends on the pool's thread once it has run.
    auto resultado = std::make_shared<Resultado>();
    std::function<void()> envuelto = [resultado, tarea = std::make_shared<F>(std::move(trabajo))] {
        try {
            resultado->valor.emplace((*tarea)());
        } catch (...) {
            resultado->error = std::current_exception();
        }
    };
    co_await detalle::ejecutarEnPool(pool, std::move(envuelto));
    if (resultado->error)
        std::rethrow_exception(resultado->error);
    co_return std::move(*resultado->valor);
}

template <typename F> QCoro::Task<std::invoke_result_t<F &>> enSegundoPlano(F trabajo)
{
    return enPool(poolDeTrabajo(), std::move(trabajo));
}

// On the cache's writer thread, after every write queued before it.
template <typename F> QCoro::Task<std::invoke_result_t<F &>> enColaGuardados(F trabajo)
{
    return enPool(colaGuardados(), std::move(trabajo));
}

} // namespace tvx
