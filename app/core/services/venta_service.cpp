/*
 * Builds the body of a new sale and sends the requests that create, list, read and cancel sales.
 * Selling takes two steps: construirPayload gathers lines, payments and amounts into one JSON
 * body, then crearVentaDesdePayload posts it untouched. Amounts are rounded only while the body is
 * built, so a body made any other way must already hold whole centavos.
 */
#include "core/services/venta_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Money goes out in whole centavos: a typed 12.345 or a float sum's tail is not an amount.
double centavos(double monto)
{
    // Rounds to the nearest centavo, halves away from zero: 12.347 becomes 1234.7, then 1235, then
    // 12.35.
    return std::round(monto * 100.0) / 100.0;
}

} // namespace

Json DetalleVentaPayload::toJson() const
{
    Json json = Json::object();
    json["id_producto"] = jsonDe(idProducto);
    json["cantidad"] = cantidad;
    // Presence decides, not the amount: a typed price of 0 is still sent, while no typed price
    // leaves the key out.
    if (precioOverride)
        json["precio_override"] = centavos(*precioOverride);
    return json;
}

Json PagoPayload::toJson() const
{
    Json json = Json::object();
    json["metodo_pago"] = jsonDe(metodoPago);
    // Each payment is rounded on its own: three of 33.333 go out as 33.33 each, 99.99 together and
    // not 100.
    json["monto"] = centavos(monto);
    if (montoRecibido)
        json["monto_recibido"] = centavos(*montoRecibido);
    return json;
}

Json VentaService::construirPayload(const QString &idEmpresa,
                                    const std::optional<QString> &idCliente,
                                    const std::optional<QString> &idNivelPrecio,
                                    double descuentoTotal,
                                    const QList<DetalleVentaPayload> &detalles,
                                    const QList<PagoPayload> &pagos, const QString &idVentaLocal,
                                    bool generarCxc, std::optional<qint64> diasCredito)
{
    // Starts as an array so that a sale without lines still sends [] here; the payments below do
    // the same.
    Json lineas = Json::array();
    for (const DetalleVentaPayload &d : detalles)
        lineas.push_back(d.toJson());
    Json pagosJson = Json::array();
    for (const PagoPayload &p : pagos)
        pagosJson.push_back(p.toJson());

    Json payload = Json::object();
    payload["id_empresa"] = jsonDe(idEmpresa);
    // This key and the next are set even when there is no value, whereas dias_credito is left out
    // when absent.
    payload["id_cliente"] = jsonDe(idCliente);
    payload["id_nivel_precio"] = jsonDe(idNivelPrecio);
    payload["descuento_total"] = centavos(descuentoTotal);
    payload["detalles"] = std::move(lineas);
    payload["pagos"] = std::move(pagosJson);
    // The id comes from the caller and is not made here, so a stored payload that is sent again
    // carries the same one.
    payload["id_venta_local"] = jsonDe(idVentaLocal);
    payload["generar_cxc"] = generarCxc;
    if (diasCredito)
        payload["dias_credito"] = *diasCredito;
    return payload;
}

QCoro::Task<VentaCreada> VentaService::crearVentaDesdePayload(Json payload)
{
    const Json respuesta = co_await ApiService::client().post(u"/ventas"_s, std::move(payload));
    // The request stays outside the try: its failures keep their own type, and only errors in
    // reading the answer are converted.
    try {
        co_return VentaCreada::fromJson(comoObjeto(respuesta));
    } catch (const ErrorDecodificacion &) {
        // Caught ahead of the general handler so that the error keeps its own details instead of
        // being rewrapped under "respuesta".
        throw;
    } catch (const std::exception &e) {
        // Whatever the answer's shape broke, the caller must see it as an unreadable answer.
        throw ErrorDecodificacion(u"respuesta"_s, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QList<VentaLookup>> VentaService::obtenerVentas(QString idEmpresa, qint64 dias,
                                                            qint64 limit, FiltrosVentas filtros)
{
    OpcionesSolicitud opciones;
    auto &consulta = opciones.consulta;
    consulta.append({u"dias"_s, QString::number(dias)});
    consulta.append({u"limit"_s, QString::number(limit)});
    consulta.append(
        {u"solo_con_casco_pendiente"_s, filtros.soloConCascoPendiente ? u"true"_s : u"false"_s});
    // From here on a filter without a value adds no parameter, so default filters send just dias,
    // limit and solo_con_casco_pendiente.
    if (filtros.idCliente)
        consulta.append({u"id_cliente"_s, *filtros.idCliente});
    if (filtros.folio)
        consulta.append({u"folio"_s, QString::number(*filtros.folio)});
    if (filtros.fechaDesde)
        consulta.append({u"fecha_desde"_s, fechaConsulta(*filtros.fechaDesde)});
    if (filtros.fechaHasta)
        consulta.append({u"fecha_hasta"_s, fechaConsulta(*filtros.fechaHasta)});

    const Json respuesta =
        co_await ApiService::client().get(u"/ventas/"_s + segmento(idEmpresa), std::move(opciones));
    co_return leerLista<VentaLookup>(respuesta);
}

QCoro::Task<VentaLookup> VentaService::obtenerVenta(QString idVenta)
{
    // A single sale has its own path, since /ventas/ followed directly by an id is the list of a
    // company.
    const Json respuesta =
        co_await ApiService::client().get(u"/ventas/detalle/"_s + segmento(idVenta));
    co_return VentaLookup::fromJson(comoObjeto(respuesta));
}

QCoro::Task<VentaCreada> VentaService::cancelarVenta(QString idVenta, QString motivo)
{
    Json cuerpo = Json::object();
    cuerpo["motivo"] = jsonDe(motivo);
    const Json respuesta = co_await ApiService::client().put(
        u"/ventas/"_s + segmento(idVenta) + u"/cancelar"_s, std::move(cuerpo));
    co_return VentaCreada::fromJson(comoObjeto(respuesta));
}

QString fechaConsulta(const QDate &fecha)
{
    // Zeros pad the year to four digits and the month and day to two: year 2025, month 3, day 7
    // give 2025-03-07. No locale or time zone takes part. An invalid QDate has zero in all three
    // fields and gives 0000-00-00.
    return u"%1-%2-%3"_s.arg(fecha.year(), 4, 10, QLatin1Char('0'))
        .arg(fecha.month(), 2, 10, QLatin1Char('0'))
        .arg(fecha.day(), 2, 10, QLatin1Char('0'));
}

} // namespace tvx
