// The advanced product filter: which products pass a set of criteria (brand, category, sale
// price, stock state, compatible vehicle), and the option lists the filter panel offers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvx {

struct Producto;
template <typename T> class ListaBuscable;

// Stock states, by stock_actual: conStock 1 or more, sinStock 0 or less (negative too),
// stockBajo 1 to 5.
enum class EstadoStockFiltro { todos, conStock, sinStock, stockBajo };

// The fixed low-stock bound, the same for every product.
inline constexpr qint64 limiteStockBajo = 5;

// "Todos", "Con stock", "Sin stock", "Stock bajo".
QString etiquetaEstadoStock(EstadoStockFiltro estado);
// "EstadoStockFiltro.todos" and so on.
QString aTexto(EstadoStockFiltro estado);
bool cumpleEstadoStock(EstadoStockFiltro estado, qint64 stock);

struct FiltrosProducto
{
    std::optional<QString> marca;
    std::optional<QString> categoria;
    std::optional<double> precioMin;
    std::optional<double> precioMax;
    EstadoStockFiltro estadoStock = EstadoStockFiltro::todos;
    std::optional<QString> marcaVehiculo;
    std::optional<QString> modeloVehiculo;
    std::optional<qint64> anioVehiculo;

    // Every criterion that is set must hold. Texts compare exactly (case and spaces count). The
    // vehicle criteria must all hold for one and the same fitment.
    bool coincide(const Producto &producto) const;
    // The criteria in force, 0 to 8.
    int cantidadActivos() const;
    // The positions in `lista.items()` that match its query and these criteria, in order.
    QList<qsizetype> filtrar(const ListaBuscable<Producto> &lista) const;
    // The same products, copied.
    QList<Producto> productosFiltrados(const ListaBuscable<Producto> &lista) const;

    bool operator==(const FiltrosProducto &) const = default;
};

// The criteria's verdict on every product of a list, kept until the criteria or the items
// change: a keystroke then filters by text and only reads which products passed, instead of
// checking every fitment of every match again.
class FiltrosRecordados
{
public:
    // The positions in `lista.items()` that match its query and `filtros`, in order.
    QList<qsizetype> filtrar(const FiltrosProducto &filtros, const ListaBuscable<Producto> &lista);

private:
    FiltrosProducto _filtros;
    quint64 _version = 0;
    QList<bool> _pasa; // lined up with the items; empty until worked out
};

// A price bound as typed: trimmed, "," read as the decimal point; empty or unreadable is none.
std::optional<double> leerPrecioFiltro(const QString &texto);

// The panel's option lists: distinct non-blank values as stored, ordered by code unit.
QStringList opcionesMarca(const QList<Producto> &productos);
QStringList opcionesCategoria(const QList<Producto> &productos);
QStringList opcionesMarcaVehiculo(const QList<Producto> &productos);
// Models of the fitments of that make (of every fitment without one).
QStringList opcionesModeloVehiculo(const QList<Producto> &productos,
                                   const std::optional<QString> &marcaVehiculo);
// Every year covered by the fitments of that make and model, each once, ascending.
QList<qint64> opcionesAnioVehiculo(const QList<Producto> &productos,
                                   const std::optional<QString> &marcaVehiculo,
                                   const std::optional<QString> &modeloVehiculo);

} // namespace tvx
