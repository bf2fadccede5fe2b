// How a request ended, for a page that shows a failure instead of throwing it on.
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <utility>

namespace tvx {

// Its failure, or null when it went through. (A task cannot carry an exception_ptr as its value.)
struct Desenlace
{
    std::exception_ptr falla;
};

template <typename T> QCoro::Task<Desenlace> fallaDe(QCoro::Task<T> pedido)
{
    Desenlace desenlace;
    try {
        co_await std::move(pedido);
    } catch (...) {
        desenlace.falla = std::current_exception();
    }
    co_return desenlace;
}

// A request started already and awaited later, so several run together: its value, or what it
// threw.
template <typename T> struct Resultado
{
    std::optional<T> valor;
    std::exception_ptr falla;
};

template <typename T> QCoro::Task<Resultado<T>> capturar(QCoro::Task<T> tarea)
{
    Resultado<T> r;
    try {
        r.valor = co_await std::move(tarea);
    } catch (...) {
        r.falla = std::current_exception();
    }
    co_return r;
}

} // namespace tvx
