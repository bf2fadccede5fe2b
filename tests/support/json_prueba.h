// A record of a test's fixture with a row's changes merged in.
#pragma once

#include "core/utils/json.h"

#include <QByteArray>

namespace tvx::test {

// `base` with the keys of the JSON object `cambios` set over it; a value "<sin>" removes its
// key, so a row can state a missing field as plainly as a null one.
Json conCambios(Json base, const QByteArray &cambios);

} // namespace tvx::test
