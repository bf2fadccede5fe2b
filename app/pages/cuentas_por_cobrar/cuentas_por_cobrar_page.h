// Accounts receivable: what customers owe, their payments ("abonos"), new charges by hand and
// the summary of the portfolio.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

namespace tvx {

class CuentasPorCobrarPage : public PaginaCuentas
{
public:
    explicit CuentasPorCobrarPage(QString companyId, QWidget *padre = nullptr);
};

} // namespace tvx
