// One line of the counter's cart and the prices that follow from it.
#pragma once

#include "core/models/nivel_precio.h"
#include "core/models/producto.h"

#include <QList>

#include <optional>

namespace tvx {

struct CarritoItem
{
    Producto producto; // its idProducto identifies the line
    qint64 cantidad = 1;
    // Typed by the cashier; it wins over the list price and the level.
    std::optional<double> precioManual;

    // The manual price; else the list price less the level's percentage; else the list price.
    double precioUnitario(const std::optional<NivelPrecio> &nivel) const;
    double subtotal(const std::optional<NivelPrecio> &nivel) const;
    // The unit price is strictly below the list price.
    bool tieneDescuento(const std::optional<NivelPrecio> &nivel) const;
};

// Added in cart order from 0; nothing is rounded until it is shown.
double subtotalCarrito(const QList<CarritoItem> &carrito, const std::optional<NivelPrecio> &nivel);

} // namespace tvx
