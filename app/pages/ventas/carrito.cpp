/*
 * Keeps a cart as one line per product id and works out its amounts on demand from the lines, the
 * level and the discount text, so no stored total can go stale. Lines are edited through _buscar,
 * and an id that is not in the cart changes nothing, except in agregar, which appends it.
 */
#include "pages/ventas/carrito.h"

#include "core/utils/json.h"
#include "pages/ventas/piezas_ventas.h"

#include <algorithm>

namespace tvx {

const CarritoItem *Carrito::linea(const QString &idProducto) const
{
    const auto it = std::find_if(_lineas.cbegin(), _lineas.cend(), [&](const CarritoItem &l) {
        return l.producto.idProducto == idProducto;
    });
    return it != _lineas.cend() ? &*it : nullptr;
}

// The pointer leads into the list, so it must not be kept after a line is added or removed.
CarritoItem *Carrito::_buscar(const QString &idProducto)
{
    const auto it = std::find_if(_lineas.begin(), _lineas.end(), [&](const CarritoItem &l) {
        return l.producto.idProducto == idProducto;
    });
    return it != _lineas.end() ? &*it : nullptr;
}

void Carrito::agregar(const Producto &producto)
{
    // A product already in the cart keeps its stored data and manual price; only the quantity
    // grows.
    if (CarritoItem *linea = _buscar(producto.idProducto)) {
        if (linea->cantidad < cantidadMaxima)
            ++linea->cantidad;
        return;
    }
    _lineas.append(CarritoItem{producto, 1, std::nullopt});
}

void Carrito::cambiarCantidad(const QString &idProducto, qint64 cantidad)
{
    if (cantidad < 1 || cantidad > cantidadMaxima)
        return;
    if (CarritoItem *linea = _buscar(idProducto))
        linea->cantidad = cantidad;
}

void Carrito::quitar(const QString &idProducto)
{
    _lineas.removeIf(
        [&](const CarritoItem &linea) { return linea.producto.idProducto == idProducto; });
}

void Carrito::establecerPrecioManual(const QString &idProducto, std::optional<double> precio)
{
    if (CarritoItem *linea = _buscar(idProducto))
        linea->precioManual = precio;
}

void Carrito::elegirCliente(std::optional<Cliente> cliente, const QList<NivelPrecio> &niveles)
{
    _cliente = std::move(cliente);
    if (_cliente && _cliente->idNivelPrecio) {
        const QString &idNivel = *_cliente->idNivelPrecio;
        const auto it = std::find_if(niveles.cbegin(), niveles.cend(),
                                     [&](const NivelPrecio &n) { return n.idNivel == idNivel; });
        // An id that is not among the levels leaves the previous customer's level in force.
        if (it != niveles.cend())
            _nivel = *it;
    }
}

void Carrito::elegirNivel(std::optional<NivelPrecio> nivel)
{
    _nivel = std::move(nivel);
}

void Carrito::vaciar()
{
    _lineas.clear();
    _textoDescuento = QStringLiteral("0");
}

double Carrito::descuento() const
{
    // Unreadable text counts as 0 here, so only descuentoLegible tells it apart from a typed "0".
    return parsearDecimal(_textoDescuento).value_or(0.0);
}

bool Carrito::descuentoLegible() const
{
    return montoLegible(_textoDescuento);
}

double Carrito::subtotal() const
{
    return subtotalCarrito(_lineas, _nivel);
}

double Carrito::total() const
{
    // Not clamped: 100 less a discount of 150 gives -50.
    return subtotal() - descuento();
}

qint64 Carrito::unidades() const
{
    qint64 unidades = 0;
    for (const CarritoItem &linea : _lineas)
        unidades += linea.cantidad;
    return unidades;
}

} // namespace tvx
