// The session's holder of doubts over a page shown on its own, as the shell holds it in the app:
// without one a write's doubt stays on its guard, and a form or card built again forgets it.
#pragma once

#include "core/widgets/guardia_reenvio.h"

#include <QObject>

namespace tvx::test {

// The holder on the topmost ancestor of `desde` (the page), made when it has none.
inline DudasPendientes *sesionDeDudas(QObject *desde)
{
    QObject *cima = desde;
    while (cima->parent())
        cima = cima->parent();
    if (auto *dudas = cima->findChild<DudasPendientes *>(QString(), Qt::FindDirectChildrenOnly))
        return dudas;
    return new DudasPendientes(cima);
}

} // namespace tvx::test
