// Small helpers for pages that rebuild part of a layout when their data changes.
#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

namespace tvx {

// Takes every item out of a layout, nested layouts included. Widgets are deleted later: one of
// them may be the sender of the click being handled.
void vaciarLayout(QLayout *layout);

// Folds a list a search empties to no height, what Tab would reach in it disabled, so neither
// keys nor clicks reach its pieces, or unfolds it. Hiding it instead and showing it at the next
// match would send each card and every piece of it a show event and lay them all out afresh.
void plegar(QWidget *lista, bool plegada);
bool estaPlegada(const QWidget *lista);

// The widgets of type T placed directly in a layout, in order.
template <typename T> QList<T *> widgetsDe(const QLayout *layout)
{
    QList<T *> resultado;
    if (!layout)
        return resultado;
    for (int i = 0; i < layout->count(); ++i)
        if (auto *w = qobject_cast<T *>(layout->itemAt(i)->widget()))
            resultado.append(w);
    return resultado;
}

} // namespace tvx
