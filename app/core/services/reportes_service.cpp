/*
 * Fetches each report with a GET whose path ends in the company id and whose day or range, if it
 * has one, travels in the query. The answers are decoded into models before they are returned, so
 * callers never handle JSON. The cash cut alone hands its decoding function to the background
 * reader and resumes with a finished CorteCaja. Nothing is kept between calls.
 */
#include "core/services/reportes_service.h"

#include "core/network/api_service.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/services/venta_service.h"
#include "core/utils/json.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QCoro::Task<DashboardResumen> ReportesService::obtenerDashboard(QString idEmpresa)
{
    const Json respuesta =
        co_await ApiService::client().get(u"/reportes/dashboard/"_s + segmento(idEmpresa));
    co_return DashboardResumen::fromJson(comoObjeto(respuesta));
}

QCoro::Task<CorteCaja> ReportesService::obtenerCorteCaja(QString idEmpresa, QDate dia)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"fecha"_s, fechaConsulta(dia)});
    // A day of 5,000 sales: read on a worker, never on the UI thread.
    auto leer = [](const QByteArray &cuerpo) {
        // Captures nothing, so it refers to no local of this coroutine while a worker runs it.
        // Parsing the text and building the model both happen there.
        return CorteCaja::fromJson(comoObjeto(decodificarCuerpo(cuerpo)));
    };
    auto tarea = leerRespuestaEnSegundoPlano(u"/reportes/corte-caja/"_s + segmento(idEmpresa),
                                             std::move(opciones), leer);
    CorteCaja corte = co_await std::move(tarea);
    co_return corte;
}

QCoro::Task<ReporteUtilidad> ReportesService::obtenerUtilidad(QString idEmpresa, QDate inicio,
                                                              QDate fin)
{
    OpcionesSolicitud opciones;
    // Both days go out as given; their order is not checked here, so it is the caller's to keep.
    opciones.consulta.append({u"fecha_inicio"_s, fechaConsulta(inicio)});
    opciones.consulta.append({u"fecha_fin"_s, fechaConsulta(fin)});
    const Json respuesta = co_await ApiService::client().get(
        u"/reportes/utilidad/"_s + segmento(idEmpresa), std::move(opciones));
    co_return ReporteUtilidad::fromJson(comoObjeto(respuesta));
}

QCoro::Task<QList<ProductoTop>> ReportesService::obtenerProductosTop(QString idEmpresa,
                                                                     QDate inicio, QDate fin)
{
    OpcionesSolicitud opciones;
    opciones.consulta.append({u"fecha_inicio"_s, fechaConsulta(inicio)});
    opciones.consulta.append({u"fecha_fin"_s, fechaConsulta(fin)});
    // The limit of ten is only asked of the server. The answer is not cut here, so the list is as
    // long as what comes back.
    opciones.consulta.append({u"limit"_s, u"10"_s});
    const Json respuesta = co_await ApiService::client().get(
        u"/reportes/productos-top/"_s + segmento(idEmpresa), std::move(opciones));
    co_return leerLista<ProductoTop>(respuesta);
}

QCoro::Task<QList<VentaPorRevisar>> ReportesService::obtenerVentasPorRevisar(QString idEmpresa)
{
    const Json respuesta = co_await ApiService::client().get(u"/reportes/ventas-por-revisar/"_s +
                                                             segmento(idEmpresa));
    co_return leerLista<VentaPorRevisar>(respuesta);
}

} // namespace tvx
