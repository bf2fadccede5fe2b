/*
 * Reads products and their parts from JSON, writes the parts back, and builds the texts for
 * display and search. A list goes through parsearProductos, which decodes the items and then has a
 * CompartidorTextos replace equal texts with one shared copy; parsearProductosAsync runs that same
 * function, on a worker when the list is long. The parts' toJson writes the keys their fromJson
 * reads, so the two must change together.
 */
#include "core/models/producto.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"

#include <QHash>
#include <QSet>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

CompatibilidadVehiculo CompatibilidadVehiculo::fromJson(const Json &json)
{
    CompatibilidadVehiculo c;
    c.anioDesde = leerEntero(json, "anio_desde");
    c.anioHasta = leerEntero(json, "anio_hasta");
    c.marca = leerTextoO(json, "marca", {});
    c.modelo = leerTextoO(json, "modelo", {});
    c.motor = leerTextoOpcional(json, "motor");
    return c;
}

Json CompatibilidadVehiculo::toJson() const
{
    Json json = Json::object();
    json["anio_desde"] = anioDesde;
    json["anio_hasta"] = anioHasta;
    json["marca"] = jsonDe(marca);
    json["modelo"] = jsonDe(modelo);
    json["motor"] = jsonDe(motor);
    return json;
}

QString CompatibilidadVehiculo::resumen() const
{
    // Equal ends show a single year: 2020 to 2020 gives "2020".
    const QString anios = anioDesde == anioHasta
                              ? QString::number(anioDesde)
                              : QString::number(anioDesde) + u'–' + QString::number(anioHasta);
    QString texto = marca + u' ' + modelo + u' ' + anios;
    if (motor)
        texto += u" ("_s + *motor + u')';
    return texto;
}

EquivalenciaProducto EquivalenciaProducto::fromJson(const Json &json)
{
    EquivalenciaProducto e;
    e.tipo = leerTextoO(json, "tipo", {});
    e.numeroParte = leerTextoO(json, "numero_parte", {});
    e.marca = leerTextoOpcional(json, "marca");
    return e;
}

Json EquivalenciaProducto::toJson() const
{
    Json json = Json::object();
    json["tipo"] = jsonDe(tipo);
    json["numero_parte"] = jsonDe(numeroParte);
    json["marca"] = jsonDe(marca);
    return json;
}

ComponenteKit ComponenteKit::fromJson(const Json &json)
{
    ComponenteKit c;
    c.idProducto = leerTexto(json, "id_producto");
    c.cantidad = leerEntero(json, "cantidad");
    return c;
}

Json ComponenteKit::toJson() const
{
    Json json = Json::object();
    json["id_producto"] = jsonDe(idProducto);
    json["cantidad"] = cantidad;
    return json;
}

Producto Producto::fromJson(const Json &json)
{
    Producto p;
    p.idProducto = leerTexto(json, "id_producto");
    // A missing name reads as empty text, but one present with another JSON type fails the
    // product.
    p.nombre = leerCadenaEstrictaO(json, "nombre");
    p.sku = leerTextoOpcional(json, "sku");
    p.codigoBarras = leerTextoOpcional(json, "codigo_barras");
    p.numeroParteOem = leerTextoOpcional(json, "numero_parte_oem");
    p.marca = leerTextoOpcional(json, "marca");
    p.categoria = leerTextoOpcional(json, "categoria");
    p.ubicacionPasillo = leerTextoOpcional(json, "ubicacion_pasillo");
    p.ubicacionAnaquel = leerTextoOpcional(json, "ubicacion_anaquel");
    p.ubicacionNivel = leerTextoOpcional(json, "ubicacion_nivel");
    p.precioCompra = leerDecimal(json, "precio_compra");
    p.precioVenta = leerDecimal(json, "precio_venta");
    p.stockActual = leerEntero(json, "stock_actual");
    // An unreadable minimum falls back to 0 rather than failing the product; the current stock
    // above has no such fallback.
    p.stockMinimo = leerEnteroTolerante(json, "stock_minimo", 0);
    p.esKit = leerBandera(json, "es_kit");
    // A missing or null list reads as empty, but one bad item fails the product and, through
    // parsearProductos, the whole list.
    p.compatibilidades = leerListaOpcional<CompatibilidadVehiculo>(json, "compatibilidades");
    p.equivalencias = leerListaOpcional<EquivalenciaProducto>(json, "equivalencias");
    p.componentesKit = leerListaOpcional<ComponenteKit>(json, "componentes_kit");
    p.observaciones = leerTextoOpcional(json, "observaciones");
    // The fallbacks are the same ones a newly built Producto starts with, so both ways of making a
    // product agree.
    p.claveProdServ = leerTextoO(json, "clave_prod_serv", claveProdServPorDefecto());
    p.claveUnidad = leerTextoO(json, "clave_unidad", claveUnidadPorDefecto());
    p.ivaExento = leerBandera(json, "iva_exento");
    return p;
}

std::optional<QString> Producto::ubicacionCompleta() const
{
    // The tvx:: is needed: inside the class the member of the same name hides the free function.
    return tvx::ubicacionCompleta(ubicacionPasillo, ubicacionAnaquel, ubicacionNivel);
}

std::optional<QString> ubicacionCompleta(const std::optional<QString> &pasillo,
                                         const std::optional<QString> &anaquel,
                                         const std::optional<QString> &nivel)
{
    QStringList partes;
    if (pasillo)
        partes.append(u"Pasillo %1"_s.arg(*pasillo));
    if (anaquel)
        partes.append(u"Anaquel %1"_s.arg(*anaquel));
    if (nivel)
        partes.append(u"Nivel %1"_s.arg(*nivel));
    if (partes.isEmpty())
        return std::nullopt;
    // The separator goes only between known parts: aisle B and level 3 without a shelf give
    // "Pasillo B / Nivel 3".
    return partes.join(u" / "_s);
}

void compartirTextosRepetidos(QList<Producto> &productos)
{
    // The temporary sharer goes away after this call, so its tables keep no texts alive beyond
    // this list.
    CompartidorTextos().compartir(productos);
}

void CompartidorTextos::compartir(QList<Producto> &productos)
{
    QSet<QString> &vistos = _vistos;
    // Assigning the copy already seen makes both strings use one buffer, as Qt strings are
    // implicitly shared, and lets go of the duplicate. The first text of each value is the one
    // kept in the set.
    auto compartir = [&vistos](QString &texto) {
        if (texto.isEmpty())
            return;
        const auto visto = vistos.constFind(texto);
        if (visto != vistos.cend())
            texto = *visto;
        else
            vistos.insert(texto);
    };
    auto compartirOpcional = [&](std::optional<QString> &texto) {
        if (texto)
            compartir(*texto);
    };
    // Products of one vehicle carry the same fitments: one list serves them all.
    QHash<QString, QList<CompatibilidadVehiculo>> &flotas = _flotas;
    for (Producto &p : productos) {
        for (auto *texto :
             {&p.marca, &p.categoria, &p.ubicacionPasillo, &p.ubicacionAnaquel, &p.ubicacionNivel})
            compartirOpcional(*texto);
        compartir(p.claveProdServ);
        compartir(p.claveUnidad);
        for (EquivalenciaProducto &e : p.equivalencias) {
            compartir(e.tipo);
            compartirOpcional(e.marca);
        }
        if (p.compatibilidades.isEmpty())
            continue;
        // The key holds every field of every fitment, so equal keys mean equal lists. An empty
        // engine adds \x1f and an absent one \x1e, which keeps the two apart, and \x1d closes each
        // fitment. Order counts: the same vehicles listed in another order make another key and
        // keep their own list.
        QString clave;
        for (const CompatibilidadVehiculo &c : std::as_const(p.compatibilidades))
            clave += c.marca + u'\x1f' + c.modelo + u'\x1f' +
                     (c.motor ? *c.motor + u'\x1f' : u"\x1e"_s) + QString::number(c.anioDesde) +
                     u'-' + QString::number(c.anioHasta) + u'\x1d';
        const auto flota = flotas.constFind(clave);
        if (flota != flotas.cend()) {
            // Drops this product's own list for the shared one. Both use one buffer until either
            // is changed, when Qt detaches the changed one, so editing a product does not alter
            // the others.
            p.compatibilidades = *flota;
            continue;
        }
        // Only the first list with a given key gets here; later equal ones take it whole, with its
        // texts already shared.
        for (CompatibilidadVehiculo &c : p.compatibilidades) {
            compartir(c.marca);
            compartir(c.modelo);
            compartirOpcional(c.motor);
        }
        // Must come before the insert: the stored list shares this buffer, so squeezing afterwards
        // would give the product a buffer of its own and leave the spare room in the stored one.
        p.compatibilidades.squeeze();
        flotas.insert(clave, p.compatibilidades);
    }
}

QList<Producto> parsearProductos(const Json &lista)
{
    QList<Producto> productos = leerLista<Producto>(lista);
    compartirTextosRepetidos(productos);
    return productos;
}

QCoro::Task<QList<Producto>> parsearProductosAsync(Json lista)
{
    // 199 products are decoded right here and 200 go to the worker. Anything that is not a list
    // also stays here, since its size would not be a count of products.
    if (!lista.is_array() || qsizetype(lista.size()) < umbralProductosEnSegundoPlano)
        co_return parsearProductos(lista);

    // Shared, not borrowed: the worker must not depend on this frame outliving it.
    auto datos = std::make_shared<const Json>(std::move(lista));
    auto tarea = enSegundoPlano([datos] { return parsearProductos(*datos); });
    // The task's lambda holds its own reference, so letting go of this one keeps the suspended
    // frame from holding the JSON tree during the wait.
    datos.reset();
    QList<Producto> productos = co_await std::move(tarea);
    co_return productos;
}

QStringList camposBusquedaMostrador(const Producto &producto)
{
    QStringList campos{producto.nombre};
    // Absent fields add no entry, so the result has one to six texts and a position does not tell
    // which field it holds.
    for (const auto *campo : {&producto.sku, &producto.codigoBarras, &producto.numeroParteOem,
                              &producto.marca, &producto.categoria})
        if (*campo)
            campos.append(**campo);
    return campos;
}

QStringList camposBusquedaCatalogo(const Producto &p)
{
    // These eight places are fixed, with an empty text for an absent field. Fitments and then
    // equivalences follow: two of the first and one of the second make 11 entries.
    QStringList campos{p.nombre,
                       p.sku.value_or(QString()),
                       p.codigoBarras.value_or(QString()),
                       p.numeroParteOem.value_or(QString()),
                       p.marca.value_or(QString()),
                       p.categoria.value_or(QString()),
                       p.ubicacionCompleta().value_or(QString()),
                       p.observaciones.value_or(QString())};
    for (const CompatibilidadVehiculo &c : p.compatibilidades)
        campos.append(c.marca + u' ' + c.modelo + u' ' + c.motor.value_or(QString()));
    for (const EquivalenciaProducto &e : p.equivalencias)
        campos.append(e.tipo + u' ' + e.numeroParte + u' ' + e.marca.value_or(QString()));
    return campos;
}

} // namespace tvx
