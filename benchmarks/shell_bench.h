// What a benchmark asks of the shell without changing what it measures.
#pragma once

#include "main/app_shell.h"

#include <QVariant>

namespace tvx::bench {

// The current section's page once the shell has built it, else nullptr. Unlike
// AppShell::paginaActual(), asking does not build it: a probe that asked right after a click
// would fold the build the app leaves for the next turn into the click's own turn.
inline QWidget *paginaHecha(const AppShell &shell)
{
    // Asked at every tick of a stall probe: two levels, not the whole tree.
    const auto *area =
        shell.findChild<QWidget *>(QStringLiteral("areaPagina"), Qt::FindDirectChildrenOnly);
    if (!area)
        return nullptr;
    const QVariant seccion(int(shell.seccionActual()));
    for (QWidget *pagina : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!pagina->isHidden() && pagina->property("seccion") == seccion)
            return pagina;
    }
    return nullptr;
}

} // namespace tvx::bench
