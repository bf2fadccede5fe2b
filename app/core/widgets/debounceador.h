#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace tvx {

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
    QTimer *_temporizador;
    std::function<void()> _accion;
};

} // namespace tvx
