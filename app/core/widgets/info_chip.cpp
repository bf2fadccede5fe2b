/*
 * Gives a PildoraIcono its measures and font, and stops layouts from stretching or squeezing it.
 */
#include "core/widgets/info_chip.h"

#include "core/widgets/tema.h"

namespace tvx {

InfoChip::InfoChip(Icono cual, const QString &texto, QWidget *padre)
    : PildoraIcono(cual, {12, 14, 7, 18, 8}, fuente(tema::textoNormal, QFont::DemiBold), texto,
                   padre)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace tvx
