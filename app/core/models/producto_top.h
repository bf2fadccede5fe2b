// One best-selling product of a range, as the reports and the dashboard read it.
#pragma once

#include "core/utils/json.h"

#include <QString>

namespace tvx {

struct ProductoTop
{
    QString nombreProducto;
    qint64 cantidadVendida = 0;
    double ingresos = 0;

    static ProductoTop fromJson(const Json &json);
};

} // namespace tvx
