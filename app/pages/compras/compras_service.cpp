/*
 * Turns each purchase operation into one HTTP request through ApiService and reads the JSON answer
 * back into Compra records. Small helpers build the shared parts: line lists, optional fields and
 * order paths. The service object holds no state, so its methods depend on no order of calls.
 * Parameters are taken by value because the methods are coroutines: a reference to a caller's
 * temporary would dangle once the request suspends them.
 */
#include "pages/compras/compras_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// With conPrecioVenta false, a new sale price set in a line is dropped silently; with true it is
// sent when present. A line of 3 units at 12.5 without a new price carries id_producto, cantidad 3
// and costo_unitario 12.5.
Json lineasJson(const QList<LineaCompraNueva> &lineas, bool conPrecioVenta)
{
    Json lista = Json::array();
    for (const LineaCompraNueva &l : lineas) {
        Json linea = Json::object();
        linea["id_producto"] = jsonDe(l.idProducto);
        linea["cantidad"] = l.cantidad;
        linea["costo_unitario"] = l.costoUnitario;
        if (conPrecioVenta && l.precioVentaNuevo)
            linea["precio_venta_nuevo"] = *l.precioVentaNuevo;
        lista.push_back(std::move(linea));
    }
    return lista;
}

// Without a value the key is left out of the body altogether, not sent as null. An empty string
// still counts as a value, so a caller that means "nothing" must pass nullopt.
void ponerSiHay(Json &cuerpo, const char *clave, const std::optional<QString> &valor)
{
    if (valor)
        cuerpo[clave] = jsonDe(*valor);
}

// The id passes through segmento before it joins the path; accion is appended as it stands, so it
// has to be a plain path word such as recibir.
QString rutaOrden(const QString &idCompra, const QString &accion)
{
    return u"/compras/"_s + segmento(idCompra) + u'/' + accion;
}

} // namespace

QCoro::Task<QList<Compra>> ComprasService::listarCompras(QString idEmpresa, qint64 limit,
                                                         std::optional<QString> estado)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"limit"_s, QString::number(limit)});
    if (estado)
        opciones.consulta.append({u"estado"_s, *estado});
    const Json respuesta = co_await ApiService::client().get(u"/compras/"_s + segmento(idEmpresa),
                                                             std::move(opciones));
    co_return leerLista<Compra>(respuesta);
}

QCoro::Task<Compra> ComprasService::registrarCompra(QString idEmpresa,
                                                    std::optional<QString> idProveedor,
                                                    std::optional<QString> referencia,
                                                    std::optional<QString> observaciones,
                                                    bool generarCxp, qint64 diasCredito,
                                                    QList<LineaCompraNueva> detalles)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    ponerSiHay(cuerpo, "id_proveedor", idProveedor);
    ponerSiHay(cuerpo, "referencia", referencia);
    ponerSiHay(cuerpo, "observaciones", observaciones);
    cuerpo["generar_cxp"] = generarCxp;
    cuerpo["dias_credito"] = diasCredito;
    cuerpo["detalles"] = lineasJson(detalles, true);
    const Json respuesta = co_await ApiService::client().post(u"/compras"_s, std::move(cuerpo));
    co_return Compra::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Compra> ComprasService::crearOrden(QString idEmpresa, QString idProveedor,
                                               std::optional<QString> referencia,
                                               QList<LineaCompraNueva> detalles)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_proveedor"] = jsonDe(idProveedor);
    ponerSiHay(cuerpo, "referencia", referencia);
    cuerpo["detalles"] = lineasJson(detalles, false);
    const Json respuesta =
        co_await ApiService::client().post(u"/compras/orden"_s, std::move(cuerpo));
    co_return Compra::fromJson(comoObjeto(respuesta));
}

// Each quantity is what arrived in this delivery, not a running total: with 10 ordered and 4
// received earlier, a delivery of the other 6 sends 6. The list goes out as given, without
// filtering zeros.
QCoro::Task<Compra> ComprasService::recibirOrden(QString idCompra, QList<LineaRecibida> detalles)
{
    Json lista = Json::array();
    for (const LineaRecibida &l : detalles) {
        Json linea = Json::object();
        linea["id_detalle_compra"] = jsonDe(l.idDetalleCompra);
        linea["cantidad_recibida_ahora"] = l.cantidadRecibidaAhora;
        lista.push_back(std::move(linea));
    }
    Json cuerpo = Json::object();
    cuerpo["detalles"] = std::move(lista);
    const Json respuesta =
        co_await ApiService::client().put(rutaOrden(idCompra, u"recibir"_s), std::move(cuerpo));
    co_return Compra::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Compra> ComprasService::cancelarOrden(QString idCompra)
{
    const Json respuesta =
        co_await ApiService::client().put(rutaOrden(idCompra, u"cancelar"_s), Json::object());
    co_return Compra::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
