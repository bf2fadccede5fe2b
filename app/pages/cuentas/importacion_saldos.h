// The opening balances of the two ledgers, imported as new accounts: owed by customers
// (receivables) and owed to suppliers (payables). One import serves both; what differs is the
// party, the accounts service and the template's words.
#pragma once

#include "core/models/importacion.h"
#include "core/widgets/asistente_importacion.h"

namespace tvx {

TVX_DIALOGO_IMPORTACION(ImportarSaldosCxCDialog, ResumenImportacionSaldos)
TVX_DIALOGO_IMPORTACION(ImportarSaldosCxPDialog, ResumenImportacionSaldos)

} // namespace tvx
