#include "core/widgets/utilidades_layout.h"

namespace tvx {

void vaciarLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *interno = item->layout()) {
            vaciarLayout(interno);
        }
        delete item;
    }
}

void plegar(QWidget *lista, bool plegada)
{
    if (estaPlegada(lista) == plegada)
        return;
    lista->setMaximumHeight(plegada ? 0 : QWIDGETSIZE_MAX);
    lista->setEnabled(!plegada);
}

bool estaPlegada(const QWidget *lista)
{
    // Its own height, not whether it is enabled: a disabled page disables it too.
    return lista->maximumHeight() == 0;
}

} // namespace tvx
