#pragma once

#include "core/widgets/pagina_no_disponible.h"

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class PanelSuperAdminPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    explicit PanelSuperAdminPage(bool esSuperAdmin, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Panel de administración"), parent),
          _esSuperAdmin(esSuperAdmin)
    {}

    bool esSuperAdmin() const { return _esSuperAdmin; }

private:
    bool _esSuperAdmin = false;
};

} // namespace tvx
