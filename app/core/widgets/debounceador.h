#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QTimer;

namespace tvx {

// The clock a test drives instead of the system's timers: its time moves only when told to, so a
// test of the pause checks what runs at each instant without sleeping.
class RelojPausas : public QObject
{
    Q_OBJECT
public:
    std::chrono::milliseconds ahora() const { return _ahora; }
    void avanzar(std::chrono::milliseconds lapso);
signals:
    void avanzado();

private:
    std::chrono::milliseconds _ahora{0};
};

// Debouncers made from now on count their pause on `reloj`; null gives back the system's timers.
void establecerRelojPausasParaPruebas(RelojPausas *reloj);

// Runs only the last action given within a pause of typing. A page owns one per search box and
// disposes of it when it closes (destroying it does the same).
class Debounceador : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds espera{220};

    explicit Debounceador(QObject *padre = nullptr);
    ~Debounceador() override;

    // Cancels the pending action, if any, and runs this one after the pause.
    void ejecutar(std::function<void()> accion);
    // Cancels the pending action; it never runs.
    void dispose();
    bool pendiente() const;

private:
    void correr();
    void revisarReloj();

    QTimer *_temporizador;
    std::function<void()> _accion;
    // Set only when a test drives the clock: the pause then ends at `_vence` on it.
    QPointer<RelojPausas> _reloj;
    std::optional<std::chrono::milliseconds> _vence;
};

} // namespace tvx
