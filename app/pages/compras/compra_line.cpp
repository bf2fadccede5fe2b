/*
 * Keeps what was typed as text and derives the amounts from it on demand. The same readers serve
 * the amounts and the error checks: the amounts replace unreadable text with a fallback, while the
 * checks report it.
 */
#include "pages/compras/compra_line.h"

#include "core/utils/json.h"

#include <QList>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

// The texts are declared before _producto and so are initialised first; they read the prices
// before the product is moved from.
CompraLine::CompraLine(Producto producto)
    : textoCosto(textoDecimal(producto.precioCompra)),
      textoPrecio(textoDecimal(producto.precioVenta)), _producto(std::move(producto))
{}

std::optional<qint64> CompraLine::leerCantidad(const QString &texto)
{
    bool ok = false;
    // Accepts whole numbers only: " 4 " gives 4, while "0", "2.5" and an empty text give none.
    const qint64 valor = texto.trimmed().toLongLong(&ok);
    if (!ok || valor < 1)
        return std::nullopt;
    return valor;
}

std::optional<double> CompraLine::leerDecimal(const QString &texto)
{
    bool ok = false;
    // Works on a copy, so the typed text keeps its comma. "12,50" reads as 12.5; "1,234.50" ends
    // up with two points and gives none.
    const double valor = QString(texto).replace(u',', u'.').trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

qint64 CompraLine::cantidad() const
{
    return leerCantidad(textoCantidad).value_or(1);
}

void CompraLine::establecerCantidad(qint64 cantidad)
{
    textoCantidad = QString::number(cantidad);
}

double CompraLine::costoUnitario() const
{
    return leerDecimal(textoCosto).value_or(_producto.precioCompra);
}

double CompraLine::nuevoPrecioVenta() const
{
    return leerDecimal(textoPrecio).value_or(0);
}

std::optional<double> CompraLine::precioVentaNuevo() const
{
    const double precio = nuevoPrecioVenta();
    // Zero, negative and unreadable prices all give none, so the sale price is left alone.
    if (precio > 0 && precio != _producto.precioVenta)
        return precio;
    return std::nullopt;
}

std::optional<QString> CompraLine::errorCantidad(const QString &texto)
{
    if (leerCantidad(texto))
        return std::nullopt;
    return u"Escribe una cantidad válida."_s;
}

std::optional<QString> CompraLine::errorCosto(const QString &texto)
{
    const std::optional<double> costo = leerDecimal(texto);
    if (costo && *costo > 0)
        return std::nullopt;
    return u"Escribe un costo válido."_s;
}

std::optional<QString> CompraLine::errorPrecio(const QString &texto)
{
    const std::optional<double> precio = leerDecimal(texto);
    // Zero passes here, unlike for the cost; precioVentaNuevo then sends no new price.
    if (precio && *precio >= 0)
        return std::nullopt;
    return u"Escribe un precio válido."_s;
}

qsizetype CompraLine::indiceDe(const QList<CompraLine> &lineas, const QString &idProducto)
{
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (lineas.at(i).producto().idProducto == idProducto)
            return i;
    return -1;
}

void CompraLine::agregar(QList<CompraLine> &lineas, const Producto &producto)
{
    const qsizetype i = indiceDe(lineas, producto.idProducto);
    // Goes through cantidad(), so "5" becomes "6" and an unreadable text, which counts as 1,
    // becomes "2".
    if (i >= 0)
        lineas[i].establecerCantidad(lineas.at(i).cantidad() + 1);
    else
        lineas.append(CompraLine(producto));
}

double totalLineas(const QList<CompraLine> &lineas)
{
    double total = 0;
    for (const CompraLine &linea : lineas)
        total += linea.subtotal();
    return total;
}

} // namespace tvx
