// Accounts payable: what the company owes its suppliers, the payments made, new debts by hand
// and the summary of liabilities. Built as the receivables page, with its own texts.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

namespace tvx {

class CuentasPorPagarPage : public PaginaCuentas
{
public:
    explicit CuentasPorPagarPage(QString companyId, QWidget *padre = nullptr);
};

} // namespace tvx
