// The JSON value type alone, for headers that only name it (references, returns, tasks): the
// full definition and the readers are in json.h, which only the sources that read or build a
// value include.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace tvx {

using Json = nlohmann::ordered_json;

} // namespace tvx
