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

} // namespace tvx
