// The opening balances owed to suppliers, imported as new payables.
#pragma once

#include "core/models/importacion.h"
#include "core/widgets/asistente_importacion.h"

namespace tvx {

TVX_DIALOGO_IMPORTACION(ImportarSaldosCxPDialog, ResumenImportacionSaldos)

} // namespace tvx
