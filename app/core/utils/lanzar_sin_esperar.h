#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <typeinfo>

namespace tvx {

// Runs work that nobody awaits. Whatever it throws is reported to the server with the
// exception's run-time type, never lost and never fatal.
void lanzarSinEsperar(QCoro::Task<> tarea);

template <typename T> void lanzarSinEsperar(QCoro::Task<T> tarea)
{
    lanzarSinEsperar(
        [](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(tarea)));
}

// A type's name as written in the source ("tvx::ErrorHttp"), where the compiler can tell it.
QString nombreLegibleDeTipo(const std::type_info &tipo);

} // namespace tvx
