/*
 * Sends the quote requests and reads the company's price levels. Lists of quotes go through the
 * background list helper, while single quotes are decoded from the awaited answer. The three plain
 * state changes share _cambiarEstado; conversion has its own request because it carries items and
 * payments. Writes give back the quote from the server's answer, which the caller can use in place
 * of its old copy.
 */
#include "core/services/cotizacion_service.h"

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QCoro::Task<QList<Cotizacion>> CotizacionService::obtenerCotizaciones(QString idEmpresa,
                                                                      std::optional<QString> estado)
{
    OpcionesSolicitud opciones;
    // With no state the parameter is absent from the query, so no filter is asked for.
    if (estado)
        opciones.consulta.append({u"estado"_s, *estado});
    auto tarea = obtenerListaEnSegundoPlano<Cotizacion>(u"/cotizaciones/"_s + segmento(idEmpresa),
                                                        std::move(opciones));
    QList<Cotizacion> cotizaciones = co_await std::move(tarea);
    co_return cotizaciones;
}

QCoro::Task<Cotizacion> CotizacionService::crearCotizacion(Json detalles,
                                                           std::optional<QString> idCliente,
                                                           QString idEmpresa,
                                                           std::optional<QString> idNivel)
{
    Json cuerpo = Json::object();
    cuerpo["id_empresa"] = jsonDe(idEmpresa);
    // Customer and level are optional, yet their keys are set in either case, unlike optional
    // fields that other services leave out.
    cuerpo["id_cliente"] = jsonDe(idCliente);
    cuerpo["id_nivel"] = jsonDe(idNivel);
    cuerpo["notas"] = nullptr;
    // Callers cannot choose the validity or the notes: a quote created here asks for 48 hours and
    // sends null notes.
    cuerpo["vigencia_horas"] = 48;
    cuerpo["detalles"] = std::move(detalles);
    const Json respuesta =
        co_await ApiService::client().post(u"/cotizaciones"_s, std::move(cuerpo));
    co_return Cotizacion::fromJson(comoObjeto(respuesta));
}

// Not a coroutine itself: it returns the task of _cambiarEstado, so a failure reaches whoever
// awaits that task.
QCoro::Task<Cotizacion> CotizacionService::apartarCotizacion(QString idCotizacion)
{
    return _cambiarEstado(std::move(idCotizacion), u"apartar"_s);
}

QCoro::Task<Cotizacion> CotizacionService::reabrirCotizacion(QString idCotizacion)
{
    return _cambiarEstado(std::move(idCotizacion), u"reabrir"_s);
}

QCoro::Task<Cotizacion> CotizacionService::cancelarCotizacion(QString idCotizacion)
{
    return _cambiarEstado(std::move(idCotizacion), u"cancelar"_s);
}

// The action is the last part of the address and the request has no body: id abc with "apartar"
// posts to "/cotizaciones/abc/apartar". Only the id passes through segmento, so accion must stay a
// fixed word such as the literals used above.
QCoro::Task<Cotizacion> CotizacionService::_cambiarEstado(QString idCotizacion, QString accion)
{
    const Json respuesta = co_await ApiService::client().post(
        u"/cotizaciones/"_s + segmento(idCotizacion) + u'/' + accion);
    co_return Cotizacion::fromJson(comoObjeto(respuesta));
}

QCoro::Task<Cotizacion> CotizacionService::convertirCotizacion(QString idCotizacion, Json items,
                                                               Json pagos)
{
    Json cuerpo = Json::object();
    cuerpo["items"] = std::move(items);
    cuerpo["pagos"] = std::move(pagos);
    const Json respuesta = co_await ApiService::client().post(
        u"/cotizaciones/"_s + segmento(idCotizacion) + u"/convertir"_s, std::move(cuerpo));
    // Here the quote is nested under "cotizacion", whereas the other writes decode the answer's
    // root object.
    co_return Cotizacion::fromJson(leerObjetoEstricto(comoObjeto(respuesta), "cotizacion"));
}

QCoro::Task<QList<NivelPrecio>> CotizacionService::obtenerNiveles(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/niveles_precio/"_s + segmento(idEmpresa));
    co_return leerLista<NivelPrecio>(respuesta);
}

} // namespace tvx
