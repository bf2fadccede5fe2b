/*
 * Reads and adjusts a company's stock with one request per call. The reads build their path with
 * rutaInventario and put their filters in the query; the adjustment posts a JSON body to a fixed
 * path. Alerts are decoded on a worker, the other answers after the client's co_await.
 */
#include "core/services/inventario_service.h"

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Company "E1" and resource "movimientos" give "/inventario/E1/movimientos". The resource is
// appended as it stands.
QString rutaInventario(const QString &idEmpresa, const QString &recurso)
{
    return u"/inventario/"_s + segmento(idEmpresa) + u'/' + recurso;
}

} // namespace

QCoro::Task<ResultadoAlertas> InventarioService::obtenerAlertasStock(QString idEmpresa,
                                                                     bool refrescar)
{
    OpcionesSolicitud opciones;
    // The parameter is absent, not "false", when no recount is wanted.
    if (refrescar)
        opciones.consulta.append({u"refrescar"_s, u"true"_s});
    // A large catalog has thousands of alerts: read on a worker, not on the UI thread.
    auto leer = [](const QByteArray &cuerpo) {
        // Captures nothing, so it holds no reference to this call's locals while it runs on
        // another thread. Keep it free of UI objects.
        return ResultadoAlertas::fromJson(decodificarCuerpo(cuerpo));
    };
    auto lectura = leerRespuestaEnSegundoPlano(rutaInventario(idEmpresa, u"alertas-stock"_s),
                                               std::move(opciones), leer);
    ResultadoAlertas alertas = co_await std::move(lectura);
    co_return alertas;
}

QCoro::Task<QList<ProductoSinMovimiento>>
InventarioService::obtenerInventarioMuerto(QString idEmpresa, qint64 dias)
{
    OpcionesSolicitud opciones;
    // Goes out as given, 30 as dias=30; the caller picks the range.
    opciones.consulta.append({u"dias"_s, QString::number(dias)});
    const Json respuesta = co_await ApiService::client().get(
        rutaInventario(idEmpresa, u"sin-movimiento"_s), std::move(opciones));
    co_return leerLista<ProductoSinMovimiento>(respuesta);
}

QCoro::Task<QList<MovimientoInventario>> InventarioService::obtenerMovimientos(
    QString idEmpresa, qint64 dias, std::optional<QString> idProducto, std::optional<QString> tipo)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"dias"_s, QString::number(dias)});
    // A filter of none adds no parameter: 7 days with only tipo "salida" sends dias=7 and
    // tipo=salida. An empty string is still a filter and is sent.
    if (idProducto)
        opciones.consulta.append({u"id_producto"_s, *idProducto});
    if (tipo)
        opciones.consulta.append({u"tipo"_s, *tipo});
    const Json respuesta = co_await ApiService::client().get(
        rutaInventario(idEmpresa, u"movimientos"_s), std::move(opciones));
    co_return leerLista<MovimientoInventario>(respuesta);
}

QCoro::Task<MovimientoInventario> InventarioService::registrarAjuste(QString idEmpresa,
                                                                     QString idProducto,
                                                                     QString motivo,
                                                                     qint64 nuevoStock)
{
    Json cuerpo = Json::object();
    // Here the company travels in the body, because the path names none.
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_producto"] = jsonDe(idProducto);
    // With 12 on record and 10 counted, this is 10, not -2.
    cuerpo["nuevo_stock"] = nuevoStock;
    cuerpo["motivo"] = jsonDe(motivo);
    const Json respuesta =
        co_await ApiService::client().post(u"/inventario/ajuste"_s, std::move(cuerpo));
    co_return MovimientoInventario::fromJson(comoObjeto(respuesta));
}

} // namespace tvx
