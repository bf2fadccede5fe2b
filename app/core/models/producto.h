// The catalog item as the server sends it, with the three parts the product editor also sends.
#pragma once

#include "core/utils/json_fwd.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// A vehicle that a product fits.
struct CompatibilidadVehiculo
{
    qint64 anioDesde = 0;
    qint64 anioHasta = 0;
    QString marca;
    QString modelo;
    std::optional<QString> motor;

    static CompatibilidadVehiculo fromJson(const Json &json);
    Json toJson() const;
    // "Nissan Versa 2015–2018 (1.6L)", "Nissan Versa 2020"
    QString resumen() const;
    bool operator==(const CompatibilidadVehiculo &) const = default;
};

// The same part under another maker's number.
struct EquivalenciaProducto
{
    QString tipo;
    QString numeroParte;
    std::optional<QString> marca;

    static EquivalenciaProducto fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const EquivalenciaProducto &) const = default;
};

// One part inside a kit product.
struct ComponenteKit
{
    QString idProducto;
    qint64 cantidad = 0;

    static ComponenteKit fromJson(const Json &json);
    Json toJson() const;
    bool operator==(const ComponenteKit &) const = default;
};

} // namespace tvx

// Only Qt strings and lists, which hold no pointer into themselves: a growing list of them is
// moved by the allocator instead of one item at a time (100,000 products as a catalog arrives).
Q_DECLARE_TYPEINFO(tvx::CompatibilidadVehiculo, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tvx::EquivalenciaProducto, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(tvx::ComponenteKit, Q_RELOCATABLE_TYPE);

namespace tvx {

struct Producto
{
    static QString claveProdServPorDefecto() { return QStringLiteral("25172504"); }
    static QString claveUnidadPorDefecto() { return QStringLiteral("H87"); } // sold by the unit

    QString idProducto;
    QString nombre;
    std::optional<QString> sku;
    std::optional<QString> codigoBarras;
    std::optional<QString> numeroParteOem;
    std::optional<QString> marca;
    std::optional<QString> categoria;
    std::optional<QString> ubicacionPasillo;
    std::optional<QString> ubicacionAnaquel;
    std::optional<QString> ubicacionNivel;
    double precioCompra = 0;
    double precioVenta = 0;
    qint64 stockActual = 0;
    qint64 stockMinimo = 0;
    bool esKit = false;
    QList<CompatibilidadVehiculo> compatibilidades;
    QList<EquivalenciaProducto> equivalencias;
    QList<ComponenteKit> componentesKit;
    std::optional<QString> observaciones;
    QString claveProdServ = claveProdServPorDefecto();
    QString claveUnidad = claveUnidadPorDefecto();
    bool ivaExento = false;

    static Producto fromJson(const Json &json);
    bool operator==(const Producto &) const = default;
    // "Pasillo B / Anaquel 4 / Nivel 3"; none when no part of the location is known.
    std::optional<QString> ubicacionCompleta() const;
};

} // namespace tvx

Q_DECLARE_TYPEINFO(tvx::Producto, Q_RELOCATABLE_TYPE);

namespace tvx {

// "Pasillo B / Anaquel 4 / Nivel 3" from the parts that are known (an empty one still shows its
// label); none when no part is.
std::optional<QString> ubicacionCompleta(const std::optional<QString> &pasillo,
                                         const std::optional<QString> &anaquel,
                                         const std::optional<QString> &nivel);

// Products read together repeat the same makers, categories, SAT keys and vehicles: one copy of
// each such text (and of each list of fitments) then serves them all, which in a catalog of
// 100,000 products is tens of MB.
void compartirTextosRepetidos(QList<Producto> &productos);

// The same across several lists read apart (the runs of one catalog): what it has seen serves the
// next list too. Not thread-safe.
class CompartidorTextos
{
public:
    void compartir(QList<Producto> &productos);

private:
    QSet<QString> _vistos;
    QHash<QString, QList<CompatibilidadVehiculo>> _flotas;
};

// The texts a product is searched by at the counter and in purchases: name, SKU, barcode, OEM
// part number, brand and category.
QStringList camposBusquedaMostrador(const Producto &producto);
// The catalog's, which also reach location, notes, fitments (make, model and engine; no years)
// and equivalences.
QStringList camposBusquedaCatalogo(const Producto &producto);

// A product list answer, its repeated texts shared; one bad product fails the whole list.
QList<Producto> parsearProductos(const Json &lista);

// Lists this long are decoded on a background worker so the UI thread stays responsive.
inline constexpr qsizetype umbralProductosEnSegundoPlano = 200;

// parsearProductos, on a worker for long lists; a decoding failure is rethrown to the awaiting
// caller.
QCoro::Task<QList<Producto>> parsearProductosAsync(Json lista);

} // namespace tvx
