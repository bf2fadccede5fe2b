// How a request ended, for a page that shows a failure instead of throwing it on.
#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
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

} // namespace tvx
