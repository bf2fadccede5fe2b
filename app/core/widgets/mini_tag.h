#pragma once

#include "core/widgets/pildora_icono.h"

namespace tvx {

// An icon and a one-line text in a narrow pill, cut with an ellipsis (the whole text then shows
// as its tooltip).
class MiniTag : public PildoraIcono
{
    Q_OBJECT
public:
    static constexpr int anchoMaximo = 230;

    MiniTag(Icono cual, const QString &texto, QWidget *padre = nullptr);
};

} // namespace tvx
