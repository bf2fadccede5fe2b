// Runs a coroutine to its end from a test, in a nested event loop, and hands back its value or
// rethrows its exception (QCoro's own waitFor never returns when the task throws).
#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace tvx::test {

template <typename T>
T esperar(QCoro::Task<T> tarea, std::chrono::milliseconds limite = std::chrono::seconds(120))
{
    QEventLoop bucle;
    bool listo = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> valor{};
    auto envoltura = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(tarea);
            else
                valor = co_await std::move(tarea);
        } catch (...) {
            error = std::current_exception();
        }
        listo = true;
        bucle.quit();
    };
    auto ejecucion = envoltura();
    if (!listo) {
        QTimer::singleShot(limite, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
    // The task still points at this frame: going on would corrupt it.
    if (!listo)
        qFatal("esperar: la tarea no terminó a tiempo");
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*valor);
}

} // namespace tvx::test
