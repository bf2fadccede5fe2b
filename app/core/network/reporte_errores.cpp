#include "core/network/reporte_errores.h"

#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/network/transporte_http.h"
#include "core/utils/destino_reportes.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tvx {

namespace {

// The server's own answer that it will not do what was asked (a 4xx): the page shows its text,
// and nothing went wrong in the app.
bool esRechazoDelServidor(const std::exception_ptr &error)
{
    const std::optional<int> status = [&error]() -> std::optional<int> {
        try {
            std::rethrow_exception(error);
        } catch (const ErrorHttp &e) {
            return e.tipo == TipoFallaHttp::respuestaError ? e.statusCode : std::nullopt;
        } catch (const NetworkException &e) {
            return e.statusCode;
        } catch (...) {
        }
        return std::nullopt;
    }();
    return status && *status >= 400 && *status < 500;
}

} // namespace

namespace {

// The lower layers report through this sender from the moment the library is loaded.
[[maybe_unused]] const bool destinoInstalado = [] {
    establecerDestinoReportes([](const QString &mensaje, const QString &tipo) {
        lanzarSinEsperar(reportarErrorAlBackend(mensaje, tipo));
    });
    return true;
}();

} // namespace

QCoro::Task<> reportarErrorAlBackend(QString mensaje, QString tipoExcepcion,
                                     std::optional<QString> traceback)
{
    try {
        Json cuerpo = Json::object();
        cuerpo["tipo_excepcion"] = aStd(tipoExcepcion);
        cuerpo["mensaje"] = aStd(mensaje);
        if (traceback)
            cuerpo["traceback_texto"] = aStd(*traceback);

        PeticionHttp peticion;
        peticion.metodo = "POST";
        peticion.ruta = u"/errores/reportar-cliente"_s;
        peticion.url = construirUrl(ApiService::urlBase(), peticion.ruta);
        peticion.encabezados = {{"Content-Type", "application/json"},
                                {"Accept", "application/json"}};
        peticion.cuerpo = serializarJson(cuerpo);
        co_await enviarUnaVez(std::move(peticion), TiemposEspera{5s, 5s, std::nullopt, 60s});
    } catch (...) {
        // Lost without a trace: a failed report must not produce another one.
    }
}

void reportarSalvoConexion(const std::exception_ptr &error)
{
    if (!error || esProblemaDeConexion(error) || esRechazoDelServidor(error))
        return;
    reportarExcepcion(error);
}

} // namespace tvx
