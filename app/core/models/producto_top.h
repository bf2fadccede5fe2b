// One best-selling product of a range, as the reports and the dashboard read it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace tvx {

struct ProductoTop
{
    QString nombreProducto;
    // Tells apart products that share a name; none when the server sends none.
    std::optional<QString> sku;
    qint64 cantidadVendida = 0;
    double ingresos = 0;

    static ProductoTop fromJson(const Json &json);
};

} // namespace tvx
