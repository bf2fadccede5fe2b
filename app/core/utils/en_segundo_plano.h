// Runs a piece of work on a worker thread and awaits it: its value, or its exception rethrown on
// the awaiting thread.
#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tvx {

template <typename F>
QCoro::Task<std::invoke_result_t<F &>> enSegundoPlano(F trabajo)
{
    using Valor = std::invoke_result_t<F &>;
    struct Resultado
    {
        std::optional<Valor> valor;
        std::exception_ptr error;
    };
    // Its own statement: GCC 12 destroys the temporaries of a co_await expression twice.
    QFuture<Resultado> futuro = QtConcurrent::run([trabajo = std::move(trabajo)]() mutable {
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
