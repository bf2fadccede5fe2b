/*
 * Defers an action with a zero-delay single-shot timer that is a child of the context and deletes
 * itself after firing.
 */
#include "core/utils/otro_turno.h"

#include <QTimer>

namespace tvx {

void enOtroTurno(QObject *contexto, std::function<void()> accion)
{
    auto *reloj = new QTimer(contexto);
    reloj->setSingleShot(true);
    QObject::connect(reloj, &QTimer::timeout, contexto, std::move(accion));
    QObject::connect(reloj, &QTimer::timeout, reloj, &QObject::deleteLater);
    reloj->start(0);
}

} // namespace tvx
