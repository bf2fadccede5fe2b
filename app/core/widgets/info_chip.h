#pragma once

#include "core/widgets/pildora_icono.h"

namespace tvx {

// An icon and a text in a pill.
class InfoChip : public PildoraIcono
{
    Q_OBJECT
public:
    InfoChip(Icono icono, const QString &texto, QWidget *padre = nullptr);
};

} // namespace tvx
