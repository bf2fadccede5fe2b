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
    if (!error || esProblemaDeConexion(error))
        return;
    reportarExcepcion(error);
}

} // namespace tvx
