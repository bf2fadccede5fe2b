// One line of a purchase or an order being entered: the product and the three texts as typed.
// The amounts are read from the texts each time, so the total follows every keystroke.
#pragma once

#include "core/models/producto.h"

#include <QString>

#include <optional>

namespace tvx {

class CompraLine
{
public:
    explicit CompraLine(Producto producto);

    const Producto &producto() const { return _producto; }

    QString textoCantidad = QStringLiteral("1");
    QString textoCosto;
    QString textoPrecio;

    // A text that is not a whole number of 1 or more reads as 1 (the stepper and the totals);
    // registering refuses it instead (errorCantidad).
    qint64 cantidad() const;
    void establecerCantidad(qint64 cantidad);
    // A cost that does not read as a number falls back to the product's purchase price.
    double costoUnitario() const;
    // 0 when the text is not a number.
    double nuevoPrecioVenta() const;
    double subtotal() const { return costoUnitario() * double(cantidad()); }
    // The new sale price to send: only a positive one that differs from the current price.
    std::optional<double> precioVentaNuevo() const;

    // The whole number of units typed, when it is 1 or more.
    static std::optional<qint64> leerCantidad(const QString &texto);
    // "," read as "."; none when not a number.
    static std::optional<double> leerDecimal(const QString &texto);
    static QString textoDecimal(double valor) { return QString::number(valor, 'f', 2); }

    // The line of a product, or -1.
    static qsizetype indiceDe(const QList<CompraLine> &lineas, const QString &idProducto);
    // A product chosen again raises its line by one; a new one is appended.
    static void agregar(QList<CompraLine> &lineas, const Producto &producto);

    static std::optional<QString> errorCantidad(const QString &texto);
    // The purchase's cost and sale-price checks, for a text that is not blank.
    static std::optional<QString> errorCosto(const QString &texto);
    static std::optional<QString> errorPrecio(const QString &texto);

private:
    Producto _producto;
};

double totalLineas(const QList<CompraLine> &lineas);

} // namespace tvx
