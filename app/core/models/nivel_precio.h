#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

namespace tvx {

// A customer price level of the company.
struct NivelPrecio
{
    QString idNivel;
    QString nombre;
    double descuentoPct = 0; // taken off the sale price: 10 means 10 %

    static NivelPrecio fromJson(const Json &json);
};

} // namespace tvx
