/*
 * Turns the choices made for a return into the JSON the server takes, and its answers back into
 * Devolucion values. Both requests go through the shared ApiService client and the class keeps no
 * state of its own, so calls do not depend on one another.
 */
#include "pages/devoluciones/devoluciones_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

Json DetalleDevolucionPayload::toJson() const
{
    Json json = Json::object();
    json["id_detalle_venta"] = jsonDe(idDetalleVenta);
    json["cantidad"] = cantidad;
    return json;
}

// The arguments are taken by value, so the coroutine owns them while it is suspended.
QCoro::Task<Devolucion> DevolucionesService::crear(QList<DetalleDevolucionPayload> detalles,
                                                   QString idEmpresa, QString idVenta,
                                                   QString metodoReembolso, QString motivo)
{
    Json lineas = Json::array();
    for (const DetalleDevolucionPayload &d : detalles)
        lineas.push_back(d.toJson());
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    cuerpo["id_venta"] = jsonDe(idVenta);
    cuerpo["motivo"] = jsonDe(motivo);
    cuerpo["metodo_reembolso"] = jsonDe(metodoReembolso);
    cuerpo["detalles"] = std::move(lineas);
    const Json respuesta =
        co_await ApiService::client().post(u"/devoluciones"_s, std::move(cuerpo));
    // Only the reading of the answer is inside the try. A failure of the request itself leaves
    // from the co_await above with its own type, so callers can tell it from an answer that
    // arrived but could not be read.
    try {
        co_return Devolucion::fromJson(comoObjeto(respuesta));
    } catch (const ErrorDecodificacion &) {
        // Already the promised type, so it goes on unchanged; other standard exceptions are
        // converted below.
        throw;
    } catch (const std::exception &e) {
        // The return is registered: whatever broke, it is an unreadable answer.
        throw ErrorDecodificacion(u"respuesta"_s, QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QList<Devolucion>> DevolucionesService::listar(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/devoluciones/"_s + segmento(idEmpresa));
    co_return leerLista<Devolucion>(respuesta);
}

} // namespace tvx
