// One change to a JSON answer, for tables of malformed cases.
#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace tvx::test {

// `base` with the value at the JSON pointer replaced by the given JSON text, or removed when
// there is none.
inline Json conCambio(Json base, const QString &puntero, const std::optional<QString> &valor)
{
    const Json::json_pointer p(aStd(puntero));
    if (valor)
        base[p] = parsearJson(valor->toUtf8());
    else
        base[p.parent_pointer()].erase(p.back());
    return base;
}

} // namespace tvx::test
