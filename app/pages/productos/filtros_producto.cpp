/*
 * Decides which products pass the advanced criteria and derives the choices to offer from the
 * products themselves. Both filter paths start from the positions the list matched by text, return
 * them as they are when no criterion is set, and otherwise keep those that coincide() accepts. One
 * tests the text matches afresh on each call; the other judges the whole list once and reuses the
 * verdicts. The results are positions into lista.items(), so they lose their meaning when the
 * items change.
 */
#include "pages/productos/filtros_producto.h"

#include "core/models/producto.h"
#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "core/widgets/lista_buscable.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace tvx {

using namespace Qt::StringLiterals;

QString etiquetaEstadoStock(EstadoStockFiltro estado)
{
    switch (estado) {
    case EstadoStockFiltro::todos:
        return u"Todos"_s;
    case EstadoStockFiltro::conStock:
        return u"Con stock"_s;
    case EstadoStockFiltro::sinStock:
        return u"Sin stock"_s;
    case EstadoStockFiltro::stockBajo:
        return u"Stock bajo"_s;
    }
    // Reached only by a value outside the enum, such as one cast from an int. It reads as no stock
    // filter, in line with aTexto() and cumpleEstadoStock().
    return u"Todos"_s;
}

QString aTexto(EstadoStockFiltro estado)
{
    switch (estado) {
    case EstadoStockFiltro::todos:
        return u"EstadoStockFiltro.todos"_s;
    case EstadoStockFiltro::conStock:
        return u"EstadoStockFiltro.conStock"_s;
    case EstadoStockFiltro::sinStock:
        return u"EstadoStockFiltro.sinStock"_s;
    case EstadoStockFiltro::stockBajo:
        return u"EstadoStockFiltro.stockBajo"_s;
    }
    return u"EstadoStockFiltro.todos"_s;
}

// The states overlap: a stock of 3 passes both conStock and stockBajo, 6 passes conStock but not
// stockBajo, and 0 or -2 passes sinStock.
bool cumpleEstadoStock(EstadoStockFiltro estado, qint64 stock)
{
    switch (estado) {
    case EstadoStockFiltro::todos:
        return true;
    case EstadoStockFiltro::conStock:
        return stock >= 1;
    case EstadoStockFiltro::sinStock:
        return stock <= 0;
    case EstadoStockFiltro::stockBajo:
        return stock >= 1 && stock <= limiteStockBajo;
    }
    return true;
}

bool FiltrosProducto::coincide(const Producto &producto) const
{
    if (marca && producto.marca != marca)
        return false;
    if (categoria && producto.categoria != categoria)
        return false;
    // The bounds are inclusive, so 100 to 100 accepts a price of exactly 100. The negated form
    // also rejects a NaN price, which a plain "less than" test would let through.
    if (precioMin && !(producto.precioVenta >= *precioMin))
        return false;
    if (precioMax && !(producto.precioVenta <= *precioMax))
        return false;
    if (!cumpleEstadoStock(estadoStock, producto.stockActual))
        return false;
    // A product without fitments fails as soon as one vehicle criterion is set, because any_of
    // over nothing is false. With fitments A 2000-2005 and B 2010-2015, asking for make A and year
    // 2012 finds no match. Both end years count.
    if (marcaVehiculo || modeloVehiculo || anioVehiculo) {
        // One fitment must fit the whole vehicle: a make from one and a year from another
        // would pass parts that fit no car asked for.
        return std::any_of(producto.compatibilidades.cbegin(), producto.compatibilidades.cend(),
                           [this](const CompatibilidadVehiculo &c) {
                               return (!marcaVehiculo || c.marca == *marcaVehiculo) &&
                                      (!modeloVehiculo || c.modelo == *modeloVehiculo) &&
                                      (!anioVehiculo || (c.anioDesde <= *anioVehiculo &&
                                                         *anioVehiculo <= c.anioHasta));
                           });
    }
    return true;
}

QList<qsizetype> FiltrosProducto::filtrar(const ListaBuscable<Producto> &lista) const
{
    const QList<qsizetype> porTexto = lista.indicesFiltrados();
    if (cantidadActivos() == 0)
        return porTexto;
    const QList<Producto> &items = lista.items();
    return filtrarPosiciones(porTexto, [&](qsizetype i) { return coincide(items.at(i)); });
}

// Gives the same positions as FiltrosProducto::filtrar() but keeps the verdicts between calls.
// With verdicts yes, no, yes, yes, no and text matches 0, 1 and 4, the result is position 0 alone.
QList<qsizetype> FiltrosRecordados::filtrar(const FiltrosProducto &filtros,
                                            const ListaBuscable<Producto> &lista)
{
    const QList<qsizetype> porTexto = lista.indicesFiltrados();
    // This way out leaves the stored verdicts alone, so putting the same criteria back reuses them
    // if the list has not changed.
    if (filtros.cantidadActivos() == 0)
        return porTexto;
    const QList<Producto> &items = lista.items();
    // The size test also keeps _pasa.at(i) below within range, whatever the version says.
    if (!(filtros == _filtros) || _version != lista.version() || _pasa.size() != items.size()) {
        QList<qsizetype> todas(items.size());
        std::iota(todas.begin(), todas.end(), qsizetype(0));
        _pasa = QList<bool>(items.size(), false);
        // Every item is judged, not just the current text matches, so a new search text needs no
        // new verdicts.
        for (const qsizetype i :
             filtrarPosiciones(todas, [&](qsizetype i) { return filtros.coincide(items.at(i)); }))
            _pasa[i] = true;
        _filtros = filtros;
        _version = lista.version();
    }
    QList<qsizetype> posiciones;
    posiciones.reserve(porTexto.size());
    for (const qsizetype i : porTexto)
        if (_pasa.at(i))
            posiciones.append(i);
    return posiciones;
}

QList<Producto> FiltrosProducto::productosFiltrados(const ListaBuscable<Producto> &lista) const
{
    QList<Producto> productos;
    for (const qsizetype i : filtrar(lista))
        productos.append(lista.items().at(i));
    return productos;
}

// Each price bound counts on its own, so a minimum with a maximum gives 2. Zero is what lets both
// filters skip coincide(), so a new criterion must be added here too or it would be ignored when
// set alone.
int FiltrosProducto::cantidadActivos() const
{
    return int(marca.has_value()) + int(categoria.has_value()) + int(precioMin.has_value()) +
           int(precioMax.has_value()) + int(estadoStock != EstadoStockFiltro::todos) +
           int(marcaVehiculo.has_value()) + int(modeloVehiculo.has_value()) +
           int(anioVehiculo.has_value());
}

std::optional<double> leerPrecioFiltro(const QString &texto)
{
    QString limpio = texto.trimmed();
    limpio.replace(u',', u'.');
    bool ok = false;
    const double valor = limpio.toDouble(&ok);
    if (!ok || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

namespace {

// Collects distinct texts, with the set for quick lookups and the list for the result. Blank
// values are dropped but the others stay untrimmed, because coincide() compares with the stored
// text: "Frenos" and "Frenos " remain two options.
class Distintos
{
public:
    void agregar(const std::optional<QString> &valor)
    {
        if (valor)
            agregar(*valor);
    }
    void agregar(const QString &valor)
    {
        if (!valor.trimmed().isEmpty() && !_vistos.contains(valor)) {
            _vistos.insert(valor);
            _lista.append(valor);
        }
    }
    // By UTF-16 code unit, not by locale: "Z" before "a" before "é".
    QStringList ordenados()
    {
        std::sort(_lista.begin(), _lista.end());
        return _lista;
    }

private:
    QSet<QString> _vistos;
    QStringList _lista;
};

// A year the app can show; keeps a garbled range from filling the list with billions of years.
constexpr qint64 anioMinimo = 1;
constexpr qint64 anioMaximo = 9999;

} // namespace

QStringList opcionesMarca(const QList<Producto> &productos)
{
    Distintos distintos;
    for (const Producto &producto : productos)
        distintos.agregar(producto.marca);
    return distintos.ordenados();
}

QStringList opcionesCategoria(const QList<Producto> &productos)
{
    Distintos distintos;
    for (const Producto &producto : productos)
        distintos.agregar(producto.categoria);
    return distintos.ordenados();
}

QStringList opcionesMarcaVehiculo(const QList<Producto> &productos)
{
    Distintos distintos;
    for (const Producto &producto : productos)
        for (const CompatibilidadVehiculo &c : producto.compatibilidades)
            distintos.agregar(c.marca);
    return distintos.ordenados();
}

// The make is compared exactly, as in coincide(), so each model offered belongs to some fitment of
// the chosen make.
QStringList opcionesModeloVehiculo(const QList<Producto> &productos,
                                   const std::optional<QString> &marcaVehiculo)
{
    Distintos distintos;
    for (const Producto &producto : productos)
        for (const CompatibilidadVehiculo &c : producto.compatibilidades)
            if (!marcaVehiculo || c.marca == *marcaVehiculo)
                distintos.agregar(c.modelo);
    return distintos.ordenados();
}

QList<qint64> opcionesAnioVehiculo(const QList<Producto> &productos,
                                   const std::optional<QString> &marcaVehiculo,
                                   const std::optional<QString> &modeloVehiculo)
{
    // The set drops repeats and keeps the years ascending: 1998-2001 and 2000-2003 together give
    // the six years 1998 to 2003.
    std::set<qint64> anios;
    for (const Producto &producto : productos) {
        for (const CompatibilidadVehiculo &c : producto.compatibilidades) {
            if ((marcaVehiculo && c.marca != *marcaVehiculo) ||
                (modeloVehiculo && c.modelo != *modeloVehiculo))
                continue;
            // Clamping turns a range of 0 to 99999 into 1 to 9999. A reversed range, such as 2010
            // to 2005, adds nothing because the loop does not start.
            const qint64 desde = std::max(c.anioDesde, anioMinimo);
            const qint64 hasta = std::min(c.anioHasta, anioMaximo);
            for (qint64 anio = desde; anio <= hasta; ++anio)
                anios.insert(anio);
        }
    }
    return QList<qint64>(anios.cbegin(), anios.cend());
}

} // namespace tvx
