/*
 * Wraps one control in a styled card with an 18-pixel margin; a null control leaves the card
 * empty.
 */
#include "core/widgets/section_card.h"

#include "core/widgets/tema.h"

#include <QVBoxLayout>

namespace tvx {

SectionCard::SectionCard(QWidget *hijo, QWidget *padre) : QFrame(padre), _hijo(hijo)
{
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(18, 18, 18, 18);
    if (hijo)
        columna->addWidget(hijo);
}

} // namespace tvx
