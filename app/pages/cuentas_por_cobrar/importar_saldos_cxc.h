// The opening balances owed by customers, imported as new receivables.
#pragma once

#include "core/models/importacion.h"
#include "core/widgets/asistente_importacion.h"

namespace tvx {

TVX_DIALOGO_IMPORTACION(ImportarSaldosCxCDialog, ResumenImportacionSaldos)

} // namespace tvx
