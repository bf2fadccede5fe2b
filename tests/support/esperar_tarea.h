// Runs a coroutine to its end inside a test, rethrowing what it threw. QCoro::waitFor would hang
// on a coroutine that throws.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace tvx::test {

template <typename T>
T esperarTarea(QCoro::Task<T> tarea, std::chrono::milliseconds limite = std::chrono::seconds(60))
{
    QEventLoop bucle;
    bool terminada = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> resultado{};
    auto envoltura = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await tarea;
            else
                resultado.emplace(co_await tarea);
        } catch (...) {
            error = std::current_exception();
        }
        terminada = true;
        bucle.quit();
    };
    QCoro::Task<> ejecucion = envoltura();
    if (!terminada) {
        QTimer::singleShot(limite, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
    // The coroutine still refers to this frame: nothing safe is left but to stop.
    if (!terminada)
        qFatal("esperarTarea: la tarea no terminó a tiempo");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*resultado);
}

} // namespace tvx::test
