// The cores page's part of the demo server, read by the sales routes: a sale line carries a core
// when its product's setting says so, and has its charge once one was taken on it.
#pragma once

#include "contexto_demo.h"

namespace tvx::demo {

// A condition on the table "ventas": the sale is not cancelled and has a line that carries a core
// still without its charge.
QString condicionCascoPendiente();

// Sets "requiere_casco", "monto_casco" and "ya_tiene_casco" on every line of a stored sale.
void anotarCascos(ContextoDemo &ctx, Json &venta);

} // namespace tvx::demo
