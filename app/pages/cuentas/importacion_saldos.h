// What the two opening-balance imports (receivables and payables) share: the texts of the
// wizard and the figures of their summary.
#pragma once

#include "core/widgets/asistente_importacion.h"

namespace tvx {

// `parte` is who owes or is owed ("cliente"), `modulo` the section that lists them ("Clientes").
TipoImportacion tipoImportacionSaldos(const QString &parte, const QString &modulo);
CifrasImportacion cifrasSaldos(const ResumenImportacionSaldos &resumen);

} // namespace tvx
