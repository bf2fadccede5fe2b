// A write that the server answered with 2xx is done, even when its answer cannot be read: that
// is reported, never shown as a failure that would invite sending the money or stock again.
#pragma once

#include "core/utils/reportar_excepcion.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <utility>

namespace tvx {

// Whether a failure is the request's own (refused, unreachable, an error status). Anything
// else came after a 2xx answer, while reading it.
bool esFallaDelPedido(const std::exception_ptr &falla);

// Runs a write whose answer the caller does not use: only the request's own failures reach it.
template <typename T> QCoro::Task<> escribir(QCoro::Task<T> pedido)
{
    try {
        co_await std::move(pedido);
    } catch (...) {
        const std::exception_ptr falla = std::current_exception();
        if (esFallaDelPedido(falla))
            throw;
        reportarExcepcion(falla);
    }
}

} // namespace tvx
