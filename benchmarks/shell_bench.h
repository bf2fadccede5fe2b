// What a benchmark asks of the shell without changing what it measures.
#pragma once

#include "entrada_real.h"
#include "main/app_shell.h"
#include "main/nav_rail.h"

#include <QScrollArea>
#include <QTest>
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

// A click on the section's destination in the navigation rail, through the X server when the
// app draws to one; a section the rail does not show is chosen as the rail would.
inline void clicEnSeccion(AppShell &shell, Seccion seccion)
{
    if (const auto *rail = shell.findChild<shell::NavRail *>(); rail && rail->isVisible())
        for (shell::BotonNav *boton : rail->botones())
            if (boton->seccion() == seccion) {
                // As a person scrolls a short rail to the destination first.
                if (auto *marco = shell.findChild<QScrollArea *>(QStringLiteral("marcoRail")))
                    marco->ensureWidgetVisible(boton, 0, 0);
                clicReal(boton);
                return;
            }
    shell.seleccionarSeccion(seccion);
}

// The window in front and on screen, so that the server's clicks and keys reach it.
inline void alFrente(QWidget *ventana)
{
    ventana->raise();
    ventana->activateWindow();
    if (!QTest::qWaitForWindowExposed(ventana, 10000))
        qFatal("the window never reached the screen");
    if (!QTest::qWaitForWindowActive(ventana, 10000))
        qWarning("the window is on screen but not active: keys may go elsewhere");
}

} // namespace tvx::bench
