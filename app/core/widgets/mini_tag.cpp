/*
 * Sets up `PildoraIcono` with fixed measures, `anchoMaximo` among them, and a small demi-bold
 * font.
 */
#include "core/widgets/mini_tag.h"

#include "core/widgets/tema.h"

namespace tvx {

using namespace Qt::StringLiterals;

MiniTag::MiniTag(Icono cual, const QString &texto, QWidget *padre)
    : PildoraIcono(cual, {8, 10, 4, 14, 6, anchoMaximo}, fuente(tema::textoPequeno, QFont::DemiBold),
                   texto, padre)
{
    setObjectName(u"miniTag"_s);
}

} // namespace tvx
