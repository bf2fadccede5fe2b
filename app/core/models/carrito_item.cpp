/*
 * Prices a cart line and adds up the cart; subtotal and tieneDescuento both go through
 * precioUnitario, so its order of precedence holds everywhere.
 */
#include "core/models/carrito_item.h"

namespace tvx {

double CarritoItem::precioUnitario(const std::optional<NivelPrecio> &nivel) const
{
    // Presence decides, not value: a typed 0 is a price of 0. Otherwise, 200 less 10 % gives 180.
    if (precioManual)
        return *precioManual;
    if (nivel)
        return producto.precioVenta * (1 - nivel->descuentoPct / 100);
    return producto.precioVenta;
}

double CarritoItem::subtotal(const std::optional<NivelPrecio> &nivel) const
{
    return precioUnitario(nivel) * static_cast<double>(cantidad);
}

bool CarritoItem::tieneDescuento(const std::optional<NivelPrecio> &nivel) const
{
    return precioUnitario(nivel) < producto.precioVenta;
}

double subtotalCarrito(const QList<CarritoItem> &carrito, const std::optional<NivelPrecio> &nivel)
{
    double suma = 0;
    for (const CarritoItem &linea : carrito)
        suma += linea.subtotal(nivel);
    return suma;
}

} // namespace tvx
