// The catalog's kind of import: products, created or updated by barcode, SKU or name.
#pragma once

#include "core/models/importacion.h"
#include "core/widgets/asistente_importacion.h"

namespace tvx {

TVX_DIALOGO_IMPORTACION(ImportarProductosDialog, ResumenImportacion)

} // namespace tvx
