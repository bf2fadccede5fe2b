// Accounts payable: what the company owes its suppliers, the payments made, new debts by hand
// and the summary of liabilities. Built as the receivables page, with its own texts.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

namespace tvx {

// The ledger's traits, defined with the receivables' in pages/cuentas/libros_cuentas.cpp.
struct RasgosPaginaCxP;
using CuentasPorPagarPage = PaginaCuentas<RasgosPaginaCxP>;

} // namespace tvx
