// Accounts receivable: what customers owe, their payments ("abonos"), new charges by hand and
// the summary of the portfolio.
#pragma once

#include "pages/cuentas/pagina_cuentas.h"

namespace tvx {

// The ledger's traits, defined with the payables' in pages/cuentas/libros_cuentas.cpp.
struct RasgosPaginaCxC;
using CuentasPorCobrarPage = PaginaCuentas<RasgosPaginaCxC>;

} // namespace tvx
