#pragma once

#include "core/widgets/pagina_no_disponible.h"

namespace tvx {

// Not in this version yet: says so plainly and leads back to the shell.
class SeguridadCuentaPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    explicit SeguridadCuentaPage(QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Seguridad de mi cuenta"), parent, true)
    {}
};

} // namespace tvx
