/*
 * Creates, edits, deletes and imports products, one request per call. Create and update share
 * cuerpoProducto, so a new product field is added there once for both. An import takes two calls:
 * the preview sends the file to learn its columns, then importarProductos sends the file again
 * with the confirmed mapping.
 */
#include "core/services/producto_service.h"

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// An empty list gives [], not null, so the key always carries an array. T needs a toJson() method.
template <typename T> Json listaJson(const QList<T> &items)
{
    Json lista = Json::array();
    for (const T &item : items)
        lista.push_back(item.toJson());
    return lista;
}

// The body's keys in the server's order; the create adds "id_empresa" first and "stock_actual"
// after the prices.
Json cuerpoProducto(const DatosProducto &d, const std::optional<QString> &idEmpresa,
                    std::optional<qint64> stockActual)
{
    Json cuerpo = Json::object();
    if (idEmpresa)
        cuerpo["id_empresa"] = jsonDe(*idEmpresa);
    cuerpo["nombre"] = jsonDe(d.nombre);
    cuerpo["sku"] = jsonDe(d.sku);
    cuerpo["codigo_barras"] = jsonDe(d.codigoBarras);
    cuerpo["numero_parte_oem"] = jsonDe(d.numeroParteOem);
    cuerpo["marca"] = jsonDe(d.marca);
    cuerpo["categoria"] = jsonDe(d.categoria);
    cuerpo["ubicacion_pasillo"] = jsonDe(d.ubicacionPasillo);
    cuerpo["ubicacion_anaquel"] = jsonDe(d.ubicacionAnaquel);
    cuerpo["ubicacion_nivel"] = jsonDe(d.ubicacionNivel);
    cuerpo["precio_compra"] = d.precioCompra;
    cuerpo["precio_venta"] = d.precioVenta;
    // An update passes none: saving an edited product sends no stock figure, which could have gone
    // stale while the form was open.
    if (stockActual)
        cuerpo["stock_actual"] = *stockActual;
    cuerpo["es_kit"] = d.esKit;
    cuerpo["compatibilidades"] = listaJson(d.compatibilidades);
    cuerpo["equivalencias"] = listaJson(d.equivalencias);
    cuerpo["componentes_kit"] = listaJson(d.componentesKit);
    cuerpo["observaciones"] = jsonDe(d.observaciones);
    return cuerpo;
}

// Takes either kind of id: a product's to update or delete it, a company's for its list and
// imports.
QString rutaProducto(const QString &id)
{
    return u"/productos/"_s + segmento(id);
}

} // namespace

// Sends nothing; it lets other code build the path of a company's products.
QString ProductoService::rutaProductos(const QString &idEmpresa)
{
    return rutaProducto(idEmpresa);
}

QCoro::Task<void> ProductoService::crearProducto(QString idEmpresa, DatosProducto datos,
                                                 qint64 stockActual)
{
    co_await ApiService::client().post(u"/productos"_s,
                                       cuerpoProducto(datos, idEmpresa, stockActual));
}

QCoro::Task<void> ProductoService::actualizarProducto(QString idProducto, DatosProducto datos)
{
    // Neither the company nor the stock goes in the body; the path says which product changes.
    co_await ApiService::client().put(rutaProducto(idProducto),
                                      cuerpoProducto(datos, std::nullopt, std::nullopt));
}

QCoro::Task<void> ProductoService::eliminarProducto(QString idProducto)
{
    co_await ApiService::client().del(rutaProducto(idProducto));
}

QCoro::Task<PrevisualizacionImportacion>
ProductoService::previsualizarImportacionProductos(QString idEmpresa, QByteArray bytes,
                                                   QString nombreArchivo)
{
    // No mapping is passed, so the file is the only part, and the request keeps the default
    // options, without the longer times or the cancellation of the real import.
    const Json respuesta = co_await ApiService::client().postMultipart(
        rutaProducto(idEmpresa) + u"/importar/previsualizar"_s,
        partesImportacion(bytes, nombreArchivo));
    co_return PrevisualizacionImportacion::fromJson(comoObjeto(respuesta));
}

QCoro::Task<ResumenImportacion>
ProductoService::importarProductos(QString idEmpresa, QByteArray bytes, QString nombreArchivo,
                                   MapeoColumnas mapeo, std::shared_ptr<Cancelacion> cancelacion)
{
    // bytes must be the file that was previewed, since nothing here refers back to that call. The
    // mapping holds column positions: "nombre" at 2 means the third column, which may be something
    // else in another file.
    const Json respuesta = co_await ApiService::client().postMultipart(
        rutaProducto(idEmpresa) + u"/importar"_s, partesImportacion(bytes, nombreArchivo, mapeo),
        opcionesImportacion(std::move(cancelacion)));
    // Rows that failed are reported in this summary, so a normal return does not mean that every
    // row was imported.
    co_return ResumenImportacion::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
