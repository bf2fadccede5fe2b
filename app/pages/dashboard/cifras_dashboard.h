// The dashboard's figures, worked out from the four lists it loads. Plain values and functions,
// no widgets: the page recomputes them at every rebuild.
#pragma once

#include "core/models/producto.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvx {

struct Cliente;
struct Proveedor;
struct Usuario;

// A product is low below this stock (5 or less, zero and negatives included).
inline constexpr qint64 kStockBajoDesde = 6;
inline constexpr int kProductosCriticosMaximo = 5;

struct CifrasDashboard
{
    qint64 productosTotal = 0;
    qint64 clientesTotal = 0;
    qint64 proveedoresTotal = 0;
    // None when the users list could not be read (a role without access to it).
    std::optional<qint64> usuariosTotal;
    qint64 stockBajoTotal = 0;
    qint64 stockTotal = 0;
    double valorInventario = 0;
    double stockHealth = 0;         // 0 to 1; 0 without products
    double operationalCoverage = 0; // the share of non-empty lists among those that loaded
    QList<Producto> productosCriticos; // lowest stock first, ties in the server's order
    QStringList alerts;
};

// The catalogue's stock figures, summed as it is read: the dashboard never keeps the catalogue.
struct ResumenStock
{
    qint64 productos = 0;
    qint64 stockBajo = 0;
    qint64 stockTotal = 0;
    double valorInventario = 0;
    QList<Producto> criticos; // lowest stock first, ties in the server's order; at most 5

    // The next product of the list.
    void sumar(const Producto &p);
    // The sum of the products that follow ours in the list.
    void unir(const ResumenStock &siguiente);
};

ResumenStock resumirStock(const QList<Producto> &productos);

CifrasDashboard calcularCifras(const ResumenStock &stock, const QList<Cliente> &clientes,
                               const QList<Proveedor> &proveedores,
                               const std::optional<QList<Usuario>> &usuarios);
CifrasDashboard calcularCifras(const QList<Producto> &productos, const QList<Cliente> &clientes,
                               const QList<Proveedor> &proveedores,
                               const std::optional<QList<Usuario>> &usuarios);

// A share from 0 to 1 as a whole percentage, halves away from zero: 2/3 gives 67.
int porcentajeEntero(double fraccion);
// "67%"
QString textoPorcentaje(double fraccion);
// The change against yesterday with one decimal and a point whatever the locale, "+" before a
// value of 0 or more: "+0.0", "-12.3".
QString textoVariacion(double porcentaje);
// Whether the change reads as a rise (0 and above) or a fall (below 0, or not a number).
bool variacionAlAlza(double porcentaje);

} // namespace tvx
