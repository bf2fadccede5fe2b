// A cart being put together: its lines, the customer, the price level and the discount as typed,
// with the operations the counter offers and the totals that follow. No widgets: the counter and
// the quotes editor draw it their own way.
#pragma once

#include "core/models/carrito_item.h"
#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvx {

class Carrito
{
public:
    // Units of one line: more is a typing slip, and the counts stay far from overflowing.
    static constexpr qint64 cantidadMaxima = 99999;

    const QList<CarritoItem> &lineas() const { return _lineas; }
    bool isEmpty() const { return _lineas.isEmpty(); }
    qsizetype size() const { return _lineas.size(); }
    const CarritoItem &at(qsizetype i) const { return _lineas.at(i); }
    const CarritoItem &first() const { return _lineas.first(); }
    // The line of the product, if it is in the cart.
    const CarritoItem *linea(const QString &idProducto) const;

    const std::optional<Cliente> &cliente() const { return _cliente; }
    const std::optional<NivelPrecio> &nivel() const { return _nivel; }

    // One more unit of the product (a new line of 1 when absent; a line at the cap stays).
    void agregar(const Producto &producto);
    // Quantities below 1 or above the cap are ignored.
    void cambiarCantidad(const QString &idProducto, qint64 cantidad);
    void quitar(const QString &idProducto);
    void establecerPrecioManual(const QString &idProducto, std::optional<double> precio);
    // A customer brings their level when it is among `niveles` (the first with that id); nothing
    // clears the level, so "Público general" leaves it as it is.
    void elegirCliente(std::optional<Cliente> cliente, const QList<NivelPrecio> &niveles);
    void elegirNivel(std::optional<NivelPrecio> nivel);
    // Empties the lines and sets the discount back to "0"; customer and level stay.
    void vaciar();

    // The discount as the cashier typed it ("," as the decimal point).
    const QString &textoDescuento() const { return _textoDescuento; }
    void establecerTextoDescuento(const QString &texto) { _textoDescuento = texto; }
    // The discount read as an amount; 0 when it is no number.
    double descuento() const;
    // False while the discount holds text that is no amount ("1,500", "$50").
    bool descuentoLegible() const;

    // The lines at the chosen level, and that less the discount.
    double subtotal() const;
    double total() const;
    qint64 unidades() const;

private:
    CarritoItem *_buscar(const QString &idProducto);

    QList<CarritoItem> _lineas;
    std::optional<Cliente> _cliente;
    std::optional<NivelPrecio> _nivel;
    QString _textoDescuento = QStringLiteral("0");
};

} // namespace tvx
