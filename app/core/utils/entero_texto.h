// The integer a numeric string holds, as the JSON layer reads one: an optional "+", then digits
// that fit in 64 bits, nothing else.
#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

namespace tvx {

std::optional<qint64> enteroDeTexto(std::string_view texto);

} // namespace tvx
