// The customers' kind of import: created or updated by e-mail or name.
#pragma once

#include "core/models/importacion.h"
#include "core/widgets/asistente_importacion.h"

namespace tvx {

TVX_DIALOGO_IMPORTACION(ImportarClientesDialog, ResumenImportacionClientes)

} // namespace tvx
