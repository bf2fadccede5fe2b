// A request of a service as a plain function: the service is made for the call and lives until the
// request ends. A lambda that captured one would not: a coroutine may outlive the lambda.
#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

namespace tvx {

namespace detalle_llamada {

template <auto metodo> struct Llamada;

template <class Servicio, class R, class... A, QCoro::Task<R> (Servicio::*metodo)(A...)>
struct Llamada<metodo>
{
    static QCoro::Task<R> hacer(A... argumentos)
    {
        Servicio servicio;
        co_return co_await (servicio.*metodo)(std::move(argumentos)...);
    }
};

} // namespace detalle_llamada

// `llamadaServicio<&ClienteService::obtenerClientes>` takes the method's arguments.
template <auto metodo>
inline constexpr auto llamadaServicio = &detalle_llamada::Llamada<metodo>::hacer;

} // namespace tvx
