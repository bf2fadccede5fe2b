// Background work, under one rule: no task on a pool ever blocks waiting for work queued on a
// pool. Qt's own painting hands parts of large fills to the global pool and waits for them, and a
// two-core PC has two pool threads: a task that waits for queued work can take the last thread
// and freeze the window for good. So:
// - the app's work runs on a pool of its own (poolDeTrabajo), never on the global one;
// - work split in parts (repartir) runs on the calling thread, helped only by threads that are
//   free at that moment: it never waits for work that is still queued.
#pragma once

#include "core/utils/actividad.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace tvx {

// The app's own worker pool, kept apart from QThreadPool::globalInstance().
QThreadPool &poolDeTrabajo();

// Runs `trabajo(i)` for every i in [0, partes) and returns when all have run. The calling thread
// takes parts itself; threads of poolDeTrabajo that are idle right now take parts beside it.
// Safe on any thread, a pool thread included. The first exception thrown by a part is rethrown
// once every part that started has ended.
void repartir(qsizetype partes, const std::function<void(qsizetype)> &trabajo);

template <typename F> QCoro::Task<std::invoke_result_t<F &>> enSegundoPlano(F trabajo)
{
    const actividad::EnCurso enCurso;
    using Valor = std::invoke_result_t<F &>;
    struct Resultado
    {
        std::optional<Valor> valor;
        std::exception_ptr error;
    };
    // Its own statement: GCC 12 destroys the temporaries of a co_await expression twice.
    QFuture<Resultado> futuro =
        QtConcurrent::run(&poolDeTrabajo(), [trabajo = std::move(trabajo)]() mutable {
            Resultado r;
            try {
                r.valor.emplace(trabajo());
            } catch (...) {
                r.error = std::current_exception();
            }
            return r;
        });
    Resultado resultado = co_await futuro;
    if (resultado.error)
        std::rethrow_exception(resultado.error);
    co_return std::move(*resultado.valor);
}

} // namespace tvx
