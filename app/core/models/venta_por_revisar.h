// A sale made offline that reached the server when the stock no longer covered it: it was
// recorded anyway, and someone should confirm the real stock.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

struct VentaPorRevisar
{
    QString folioDisplay;
    QDateTime fechaVenta; // UTC instant
    std::optional<QString> nombreCliente;
    QString nombreUsuario;
    double total = 0;

    static VentaPorRevisar fromJson(const Json &json);
};

} // namespace tvx
