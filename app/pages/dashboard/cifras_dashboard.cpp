/*
 * Turns the loaded lists into the dashboard's figures, in two steps. Products are first folded
 * into a ResumenStock, one by one with sumar() or part by part with unir(); calcularCifras() then
 * joins that sum to the other lists and derives the ratios and alerts. The last functions turn
 * ratios and changes into text. No state is kept between calls, but products and parts must be
 * added in list order, on which ties depend.
 */
#include "pages/dashboard/cifras_dashboard.h"

#include "core/models/cliente.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "core/utils/formato.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Ties go after the products of the same stock already there: the server's order.
void agregarCritico(QList<Producto> &criticos, const Producto &p)
{
    // The search relies on criticos being sorted by rising stock. With stocks 1, 3, 3, 5, a new 3
    // lands at index 3, after its equals.
    const auto donde = std::upper_bound(
        criticos.cbegin(), criticos.cend(), p.stockActual,
        [](qint64 stock, const Producto &otro) { return stock < otro.stockActual; });
    // A position past the last place means that five products already have the same stock or less,
    // so this one is dropped without being copied.
    if (donde - criticos.cbegin() >= kProductosCriticosMaximo)
        return;
    criticos.insert(donde, p);
    if (criticos.size() > kProductosCriticosMaximo)
        criticos.removeLast();
}

} // namespace

void ResumenStock::sumar(const Producto &p)
{
    ++productos;
    stockTotal += p.stockActual;
    // Stock is valued at the sale price. A negative stock lowers both this sum and stockTotal.
    valorInventario += double(p.stockActual) * p.precioVenta;
    if (p.stockActual < kStockBajoDesde) {
        ++stockBajo;
        agregarCritico(criticos, p);
    }
}

// Five products per part are enough: one left out of its part has five ahead of it there, so it
// cannot be among the first five of the whole.
void ResumenStock::unir(const ResumenStock &siguiente)
{
    productos += siguiente.productos;
    stockBajo += siguiente.stockBajo;
    stockTotal += siguiente.stockTotal;
    valorInventario += siguiente.valorInventario;
    for (const Producto &p : siguiente.criticos)
        agregarCritico(criticos, p);
}

ResumenStock resumirStock(const QList<Producto> &productos)
{
    ResumenStock resumen;
    for (const Producto &p : productos)
        resumen.sumar(p);
    return resumen;
}

CifrasDashboard calcularCifras(const QList<Producto> &productos, const QList<Cliente> &clientes,
                               const QList<Proveedor> &proveedores,
                               const std::optional<QList<Usuario>> &usuarios)
{
    return calcularCifras(resumirStock(productos), clientes, proveedores, usuarios);
}

CifrasDashboard calcularCifras(const ResumenStock &stock, const QList<Cliente> &clientes,
                               const QList<Proveedor> &proveedores,
                               const std::optional<QList<Usuario>> &usuarios)
{
    CifrasDashboard c;
    c.productosTotal = stock.productos;
    c.clientesTotal = clientes.size();
    c.proveedoresTotal = proveedores.size();
    if (usuarios)
        c.usuariosTotal = usuarios->size();
    c.stockTotal = stock.stockTotal;
    c.valorInventario = stock.valorInventario;
    c.stockBajoTotal = stock.stockBajo;
    // The test avoids a division by zero and leaves 0 for an empty catalogue. With 10 products, 3
    // of them low, the result is 0.7.
    if (c.productosTotal > 0)
        c.stockHealth = double(c.productosTotal - c.stockBajoTotal) / double(c.productosTotal);
    c.productosCriticos = stock.criticos;

    // A list that could not be read is neither empty nor full: it does not count.
    int cargadas = 3;
    // Each comparison counts as 1 or 0. With products and customers but no suppliers, the share is
    // 2/3 if the users could not be read, and 3/4 if they loaded and are not empty.
    int conDatos = (c.productosTotal > 0) + (c.clientesTotal > 0) + (c.proveedoresTotal > 0);
    if (c.usuariosTotal) {
        ++cargadas;
        conDatos += *c.usuariosTotal > 0;
    }
    c.operationalCoverage = double(conDatos) / double(cargadas);

    if (c.stockBajoTotal > 0)
        c.alerts << u"%1 productos con stock bajo."_s.arg(formatearEntero(c.stockBajoTotal));
    if (c.clientesTotal == 0)
        c.alerts << u"Aún no hay clientes registrados."_s;
    if (c.proveedoresTotal == 0)
        c.alerts << u"Aún no hay proveedores registrados."_s;
    if (c.usuariosTotal && *c.usuariosTotal == 0)
        c.alerts << u"No hay usuarios disponibles para esta empresa."_s;
    if (c.productosTotal == 0)
        c.alerts << u"El inventario aún está vacío."_s;
    // Must stay after the other checks, since it depends on none of them having added an alert.
    if (c.alerts.isEmpty())
        c.alerts << u"Todo se ve en orden por ahora."_s;
    return c;
}

int porcentajeEntero(double fraccion)
{
    // Rounding can reach 100 before the share is full: 0.996 gives 99.6, shown as 100.
    return int(std::lround(fraccion * 100.0));
}

QString textoPorcentaje(double fraccion)
{
    return QString::number(porcentajeEntero(fraccion)) + u'%';
}

bool variacionAlAlza(double porcentaje)
{
    return porcentaje >= 0; // false for NaN
}

QString textoVariacion(double porcentaje)
{
    // QString::number ignores the locale: always a point. A negative zero reads as zero.
    const QString numero = QString::number(porcentaje == 0 ? 0.0 : porcentaje, 'f', 1);
    return variacionAlAlza(porcentaje) ? u'+' + numero : numero;
}

} // namespace tvx
