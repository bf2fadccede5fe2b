// A known company and sale that the ticket tests print.
#pragma once

#include "core/printing/empresa_ticket_info.h"
#include "core/printing/recibo_data.h"

namespace tvx::test {

// Refacciones El Álamo in Puebla, with every header field filled in.
EmpresaTicketInfo empresaEjemplo();
// Venta #57 at 2025-03-05 15:07 UTC: two lines, subtotal $1,234.50, a $34.50 discount, paid
// $700.00 in cash (received $800.00) and $500.00 by card, $100.00 change.
ReciboData reciboEjemplo();

} // namespace tvx::test
