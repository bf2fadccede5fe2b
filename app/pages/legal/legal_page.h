#pragma once

#include "core/widgets/pagina_no_disponible.h"

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class LegalPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    explicit LegalPage(QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Legal"), parent)
    {}
};

} // namespace tvx
