#include "core/widgets/debounceador.h"

#include <QTimer>

namespace tvx {

Debounceador::Debounceador(QObject *padre) : QObject(padre), _temporizador(new QTimer(this))
{
    _temporizador->setSingleShot(true);
    _temporizador->setTimerType(Qt::PreciseTimer);
    _temporizador->setInterval(espera);
    connect(_temporizador, &QTimer::timeout, this, [this] {
        // Moved out first: the action may call ejecutar again.
        auto accion = std::move(_accion);
        _accion = nullptr;
        if (accion)
            accion();
    });
}

Debounceador::~Debounceador()
{
    dispose();
}

void Debounceador::ejecutar(std::function<void()> accion)
{
    _accion = std::move(accion);
    _temporizador->start();
}

void Debounceador::dispose()
{
    _temporizador->stop();
    _accion = nullptr;
}

bool Debounceador::pendiente() const
{
    return _temporizador->isActive();
}

} // namespace tvx
