// Awaiting several requests started together, each to its end, keeping the first failure.
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace tvx {

// The value of `tarea`, or none when it failed; its failure goes to `falla` unless an earlier one
// is there. Every task is awaited even after a failure, so none is left running unobserved.
template <typename T>
QCoro::Task<std::optional<T>> esperarCon(QCoro::Task<T> tarea, std::exception_ptr &falla)
{
    try {
        co_return co_await std::move(tarea);
    } catch (...) {
        if (!falla)
            falla = std::current_exception();
    }
    co_return std::nullopt;
}

} // namespace tvx
