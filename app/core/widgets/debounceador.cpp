/*
 * Holds back an action until no newer one has come for `espera`. The wait runs on a QTimer or, if
 * a test clock was set when the object was made, on that clock; both end in `correr`. With 220 ms,
 * calls at 0 and 100 run only the second action, at 320.
 */
#include "core/widgets/debounceador.h"

#include <QTimer>

namespace tvx {

namespace {
QPointer<RelojPausas> &relojPausas()
{
    // A QPointer, so a destroyed clock reads as null instead of dangling.
    static QPointer<RelojPausas> reloj;
    return reloj;
}
} // namespace

void RelojPausas::avanzar(std::chrono::milliseconds lapso)
{
    _ahora += lapso;
    emit avanzado();
}

void establecerRelojPausasParaPruebas(RelojPausas *reloj)
{
    relojPausas() = reloj;
}

Debounceador::Debounceador(QObject *padre)
    : QObject(padre), _temporizador(new QTimer(this)), _reloj(relojPausas())
{
    _temporizador->setSingleShot(true);
    _temporizador->setTimerType(Qt::PreciseTimer);
    _temporizador->setInterval(espera);
    connect(_temporizador, &QTimer::timeout, this, &Debounceador::correr);
    if (_reloj)
        connect(_reloj, &RelojPausas::avanzado, this, &Debounceador::revisarReloj);
}

Debounceador::~Debounceador()
{
    dispose();
}

void Debounceador::ejecutar(std::function<void()> accion)
{
    _accion = std::move(accion);
    if (_reloj)
        _vence = _reloj->ahora() + espera;
    else
        _temporizador->start();
}

void Debounceador::dispose()
{
    _temporizador->stop();
    _vence.reset();
    _accion = nullptr;
}

bool Debounceador::pendiente() const
{
    return _temporizador->isActive() || _vence.has_value();
}

void Debounceador::correr()
{
    // Moved out first: the action may call ejecutar again.
    auto accion = std::move(_accion);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    _accion = nullptr;
    if (accion)
        accion();
}

void Debounceador::revisarReloj()
{
    if (!_vence || !_reloj || _reloj->ahora() < *_vence)
        return;
    // Cleared before the action runs, or a deadline set by a nested `ejecutar` would be wiped.
    _vence.reset();
    correr();
}

} // namespace tvx
