#include "core/models/lectura_directa_productos.h"

#include "core/utils/entero_texto.h"
#include "core/utils/json.h"

#include <simdjson.h>

#include <QHash>

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tvx {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Thrown inside this file only: the shape is not the usual one, the full reading decides.
struct Inusual
{
};

// A key's value when present and not null; a later copy of a key replaces an earlier one, as
// in the tree.
struct Campo
{
    bool hay = false;
    element valor;

    void fijar(element v)
    {
        hay = !v.is_null();
        valor = v;
    }
};

// A text's bytes, as they stand in the parser's buffer.
QByteArrayView bytesDeTexto(element valor)
{
    std::string_view vista;
    if (valor.get_string().get(vista))
        throw Inusual{}; // a number or a flag read as text takes the tree's own spelling
    return QByteArrayView(vista.data(), qsizetype(vista.size()));
}

QString textoSimd(element valor)
{
    return QString::fromUtf8(bytesDeTexto(valor));
}

std::optional<QString> textoOpcional(const Campo &campo)
{
    return campo.hay ? std::optional<QString>(textoSimd(campo.valor)) : std::nullopt;
}

QString textoO(const Campo &campo, const QString &porDefecto)
{
    return campo.hay ? textoSimd(campo.valor) : porDefecto;
}

// Brands, categories, shelves, SAT keys and fitments repeat from product to product: within one
// list each is made once and shared, instead of a string allocated for every product (most of
// the reading's time went to allocating). The views point into the parser's buffer, which
// outlives the list's reading.
class Repetidos
{
public:
    QString texto(element valor)
    {
        const QByteArrayView bytes = bytesDeTexto(valor);
        auto visto = _vistos.constFind(bytes);
        if (visto == _vistos.cend())
            visto = _vistos.insert(bytes, QString::fromUtf8(bytes));
        return *visto;
    }
    std::optional<QString> opcional(const Campo &campo)
    {
        return campo.hay ? std::optional<QString>(texto(campo.valor)) : std::nullopt;
    }
    QString o(const Campo &campo, const QString &porDefecto)
    {
        return campo.hay ? texto(campo.valor) : porDefecto;
    }

private:
    QHash<QByteArrayView, QString> _vistos;
};

QString textoRequerido(const Campo &campo)
{
    if (!campo.hay)
        throw Inusual{};
    return textoSimd(campo.valor);
}

std::optional<qint64> enteroSimd(element valor)
{
    switch (valor.type()) {
    case element_type::INT64:
        return int64_t(valor.get_int64().value_unsafe());
    case element_type::STRING: {
        std::string_view vista;
        if (valor.get_string().get(vista))
            return std::nullopt;
        return enteroDeTexto(vista);
    }
    default:
        // Beyond 64 bits, a decimal (also "-0", which the tree reads as the integer 0), a flag.
        return std::nullopt;
    }
}

qint64 enteroRequerido(const Campo &campo)
{
    if (!campo.hay)
        throw Inusual{};
    const auto valor = enteroSimd(campo.valor);
    if (!valor)
        throw Inusual{};
    return *valor;
}

qint64 enteroTolerante(const Campo &campo, qint64 porDefecto)
{
    return campo.hay ? enteroSimd(campo.valor).value_or(porDefecto) : porDefecto;
}

double decimalRequerido(const Campo &campo)
{
    if (!campo.hay)
        throw Inusual{};
    const element valor = campo.valor;
    switch (valor.type()) {
    case element_type::INT64:
        return double(valor.get_int64().value_unsafe());
    case element_type::UINT64:
        return double(valor.get_uint64().value_unsafe());
    case element_type::DOUBLE: {
        const double numero = valor.get_double().value_unsafe();
        if (numero == 0 && std::signbit(numero))
            throw Inusual{}; // "-0" and "-0.0" are apart in the tree
        return numero;
    }
    case element_type::STRING: {
        const auto numero = parsearDecimal(textoSimd(valor));
        if (!numero)
            throw Inusual{};
        return *numero;
    }
    default:
        throw Inusual{};
    }
}

bool bandera(const Campo &campo)
{
    bool valor = false;
    return campo.hay && !campo.valor.get_bool().get(valor) && valor;
}

// Each item by `leer`; empty when the key is missing or null.
template <typename T, typename F> QList<T> lista(const Campo &campo, F leer)
{
    QList<T> resultado;
    if (!campo.hay)
        return resultado;
    simdjson::dom::array arreglo;
    if (campo.valor.get_array().get(arreglo))
        throw Inusual{};
    resultado.reserve(qsizetype(arreglo.size()));
    for (element item : arreglo) {
        simdjson::dom::object objeto;
        if (item.get_object().get(objeto))
            throw Inusual{};
        resultado.append(leer(objeto));
    }
    return resultado;
}

// The values of the keys `nombres` in `objeto`, in that order; other keys are skipped.
template <std::size_t N>
std::array<Campo, N> camposDe(simdjson::dom::object objeto,
                              const std::array<std::string_view, N> &nombres)
{
    std::array<Campo, N> campos;
    // The server writes the keys in one order: the one after the last found is tried first.
    std::size_t siguiente = 0;
    for (const auto campo : objeto) {
        std::size_t i = siguiente;
        if (i == N || nombres[i] != campo.key)
            for (i = 0; i < N && nombres[i] != campo.key;)
                ++i;
        if (i < N) {
            campos[i].fijar(campo.value);
            siguiente = i + 1;
        }
    }
    return campos;
}

CompatibilidadVehiculo compatibilidad(simdjson::dom::object objeto, Repetidos &repetidos)
{
    static constexpr std::array<std::string_view, 5> kNombres{"anio_desde", "anio_hasta", "marca",
                                                              "modelo", "motor"};
    const auto [desde, hasta, marca, modelo, motor] = camposDe(objeto, kNombres);
    CompatibilidadVehiculo c;
    c.anioDesde = enteroRequerido(desde);
    c.anioHasta = enteroRequerido(hasta);
    c.marca = repetidos.o(marca, {});
    c.modelo = repetidos.o(modelo, {});
    c.motor = repetidos.opcional(motor);
    return c;
}

EquivalenciaProducto equivalencia(simdjson::dom::object objeto, Repetidos &repetidos)
{
    static constexpr std::array<std::string_view, 3> kNombres{"tipo", "numero_parte", "marca"};
    const auto [tipo, numero, marca] = camposDe(objeto, kNombres);
    EquivalenciaProducto e;
    e.tipo = repetidos.o(tipo, {});
    e.numeroParte = textoO(numero, {});
    e.marca = repetidos.opcional(marca);
    return e;
}

ComponenteKit componente(simdjson::dom::object objeto)
{
    static constexpr std::array<std::string_view, 2> kNombres{"id_producto", "cantidad"};
    const auto [id, cantidad] = camposDe(objeto, kNombres);
    ComponenteKit c;
    c.idProducto = textoRequerido(id);
    c.cantidad = enteroRequerido(cantidad);
    return c;
}

// The keys Producto::fromJson reads, by their place in kNombresClaves.
enum Clave {
    kClaveId,
    kClaveNombre,
    kSku,
    kCodigoBarras,
    kOem,
    kMarca,
    kCategoria,
    kPasillo,
    kAnaquel,
    kNivel,
    kPrecioCompra,
    kPrecioVenta,
    kStock,
    kStockMinimo,
    kEsKit,
    kCompatibilidades,
    kEquivalencias,
    kComponentes,
    kObservaciones,
    kProdServ,
    kUnidad,
    kIvaExento,
    kClaves
};

constexpr std::array<std::string_view, kClaves> kNombresClaves = {
    "id_producto",       "nombre",          "sku",           "codigo_barras",
    "numero_parte_oem",  "marca",           "categoria",     "ubicacion_pasillo",
    "ubicacion_anaquel", "ubicacion_nivel", "precio_compra", "precio_venta",
    "stock_actual",      "stock_minimo",    "es_kit",        "compatibilidades",
    "equivalencias",     "componentes_kit", "observaciones", "clave_prod_serv",
    "clave_unidad",      "iva_exento"};

// Filled in its place in the list: a product moved there afterwards cost a tenth of a run's
// reading.
void leerProducto(simdjson::dom::object objeto, Repetidos &repetidos, Producto &p)
{
    const std::array<Campo, kClaves> c = camposDe(objeto, kNombresClaves);
    p.idProducto = textoRequerido(c[kClaveId]);
    p.nombre = textoO(c[kClaveNombre], {});
    p.sku = textoOpcional(c[kSku]);
    p.codigoBarras = textoOpcional(c[kCodigoBarras]);
    p.numeroParteOem = textoOpcional(c[kOem]);
    p.marca = repetidos.opcional(c[kMarca]);
    p.categoria = repetidos.opcional(c[kCategoria]);
    p.ubicacionPasillo = repetidos.opcional(c[kPasillo]);
    p.ubicacionAnaquel = repetidos.opcional(c[kAnaquel]);
    p.ubicacionNivel = repetidos.opcional(c[kNivel]);
    p.precioCompra = decimalRequerido(c[kPrecioCompra]);
    p.precioVenta = decimalRequerido(c[kPrecioVenta]);
    p.stockActual = enteroRequerido(c[kStock]);
    p.stockMinimo = enteroTolerante(c[kStockMinimo], 0);
    p.esKit = bandera(c[kEsKit]);
    p.compatibilidades = lista<CompatibilidadVehiculo>(
        c[kCompatibilidades],
        [&repetidos](simdjson::dom::object o) { return compatibilidad(o, repetidos); });
    p.equivalencias = lista<EquivalenciaProducto>(
        c[kEquivalencias],
        [&repetidos](simdjson::dom::object o) { return equivalencia(o, repetidos); });
    p.componentesKit = lista<ComponenteKit>(c[kComponentes], componente);
    p.observaciones = textoOpcional(c[kObservaciones]);
    p.claveProdServ = repetidos.o(c[kProdServ], Producto::claveProdServPorDefecto());
    p.claveUnidad = repetidos.o(c[kUnidad], Producto::claveUnidadPorDefecto());
    p.ivaExento = bandera(c[kIvaExento]);
}

// An escaped surrogate: how a lone one reads differs between parsers, so the tree decides.
bool conSustituto(QByteArrayView texto)
{
    for (qsizetype i = texto.indexOf("\\u"); i >= 0; i = texto.indexOf("\\u", i + 2)) {
        if (i + 2 < texto.size() && (texto[i + 2] == 'd' || texto[i + 2] == 'D'))
            return true;
    }
    return false;
}

} // namespace

namespace {

// Texts up to this size are read in buffers a thread keeps (a run is a few hundred KB).
constexpr std::size_t kLargoReutilizable = 4 * 1024 * 1024;

// `datos` has simdjson's padding readable past `tamano`.
std::optional<QList<Producto>> leerConHolgura(const char *datos, std::size_t tamano)
{
    if (conSustituto(QByteArrayView(datos, qsizetype(tamano))))
        return std::nullopt;
    // One per thread, kept for runs: its buffers are reused from run to run instead of faulted
    // in anew. A long text gets its own, which does not keep its size for the thread's life.
    thread_local simdjson::dom::parser reutilizable;
    simdjson::dom::parser propio;
    simdjson::dom::parser &parser = tamano <= kLargoReutilizable ? reutilizable : propio;
    element raiz;
    if (parser.parse(datos, tamano, false).get(raiz))
        return std::nullopt;
    simdjson::dom::array arreglo;
    if (raiz.get_array().get(arreglo))
        return std::nullopt;
    try {
        QList<Producto> productos;
        productos.reserve(qsizetype(arreglo.size()));
        Repetidos repetidos;
        for (element item : arreglo) {
            simdjson::dom::object objeto;
            if (item.get_object().get(objeto))
                return std::nullopt;
            leerProducto(objeto, repetidos, productos.emplace_back());
        }
        return productos;
    } catch (const Inusual &) {
        return std::nullopt;
    }
}

// `partes` one after the other, with simdjson's padding after them, read as a list. The text
// is put together in a buffer the calling thread keeps, like its parser: a fresh block of a
// run's size is paged in anew on every run.
std::optional<QList<Producto>> leerPartes(std::initializer_list<QByteArrayView> partes)
{
    std::size_t largo = 0;
    for (const QByteArrayView parte : partes)
        largo += std::size_t(parte.size());
    thread_local std::string reutilizable;
    std::string propio;
    std::string &lista = largo <= kLargoReutilizable ? reutilizable : propio;
    lista.clear();
    lista.reserve(largo + simdjson::SIMDJSON_PADDING);
    for (const QByteArrayView parte : partes)
        lista.append(parte.data(), std::size_t(parte.size()));
    lista.append(simdjson::SIMDJSON_PADDING, ' ');
    return leerConHolgura(lista.data(), largo);
}

} // namespace

std::optional<QList<Producto>> leerProductosDirecto(QByteArrayView lista)
{
    return leerPartes({lista});
}

std::optional<QList<Producto>> leerCorridaDirecto(QByteArrayView corrida)
{
    return leerPartes({"[", corrida, "]"});
}

} // namespace tvx
