#include "pages/dashboard/cifras_dashboard.h"

#include "core/models/cliente.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "core/utils/formato.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

CifrasDashboard calcularCifras(const QList<Producto> &productos, const QList<Cliente> &clientes,
                               const QList<Proveedor> &proveedores,
                               const std::optional<QList<Usuario>> &usuarios)
{
    CifrasDashboard c;
    c.productosTotal = productos.size();
    c.clientesTotal = clientes.size();
    c.proveedoresTotal = proveedores.size();
    if (usuarios)
        c.usuariosTotal = usuarios->size();

    std::vector<const Producto *> bajos;
    for (const Producto &p : productos) {
        c.stockTotal += p.stockActual;
        c.valorInventario += double(p.stockActual) * p.precioVenta;
        if (p.stockActual < kStockBajoDesde)
            bajos.push_back(&p);
    }
    c.stockBajoTotal = qint64(bajos.size());
    if (c.productosTotal > 0)
        c.stockHealth = double(c.productosTotal - c.stockBajoTotal) / double(c.productosTotal);

    // Stable: products with the same stock stay in the server's order.
    std::stable_sort(bajos.begin(), bajos.end(), [](const Producto *a, const Producto *b) {
        return a->stockActual < b->stockActual;
    });
    const auto criticos = std::min<std::size_t>(bajos.size(), kProductosCriticosMaximo);
    c.productosCriticos.reserve(qsizetype(criticos));
    for (std::size_t i = 0; i < criticos; ++i)
        c.productosCriticos.append(*bajos[i]);

    // A list that could not be read is neither empty nor full: it does not count.
    int cargadas = 3;
    int conDatos = (c.productosTotal > 0) + (c.clientesTotal > 0) + (c.proveedoresTotal > 0);
    if (c.usuariosTotal) {
        ++cargadas;
        conDatos += *c.usuariosTotal > 0;
    }
    c.operationalCoverage = double(conDatos) / double(cargadas);

    if (c.stockBajoTotal > 0)
        c.alerts << formatearEntero(c.stockBajoTotal) + u" productos con stock bajo."_s;
    if (c.clientesTotal == 0)
        c.alerts << u"Aún no hay clientes registrados."_s;
    if (c.proveedoresTotal == 0)
        c.alerts << u"Aún no hay proveedores registrados."_s;
    if (c.usuariosTotal && *c.usuariosTotal == 0)
        c.alerts << u"No hay usuarios disponibles para esta empresa."_s;
    if (c.productosTotal == 0)
        c.alerts << u"El inventario aún está vacío."_s;
    if (c.alerts.isEmpty())
        c.alerts << u"Todo se ve en orden por ahora."_s;
    return c;
}

int porcentajeEntero(double fraccion)
{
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
