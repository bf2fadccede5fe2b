/*
 * Asks the server for the first-steps state on each call and decodes the answer into flags, with
 * no copy kept.
 */
#include "core/services/onboarding_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

namespace tvx {

EstadoOnboarding EstadoOnboarding::fromJson(const Json &json)
{
    // Checked before the flags are read, so an answer of the wrong shape raises an error instead
    // of passing for a company with every step pending.
    if (!json.is_object())
        throw ErrorDecodificacion(QStringLiteral("estado"), QStringLiteral("no es un objeto"));
    EstadoOnboarding estado;
    estado.tieneProductos = leerBandera(json, "tiene_productos");
    estado.tieneClientes = leerBandera(json, "tiene_clientes");
    estado.tieneVentas = leerBandera(json, "tiene_ventas");
    estado.tieneEquipo = leerBandera(json, "tiene_equipo");
    estado.tieneDatosFiscales = leerBandera(json, "tiene_datos_fiscales");
    return estado;
}

QCoro::Task<EstadoOnboarding> OnboardingService::obtenerEstado()
{
    const Json respuesta = co_await ApiService::client().get(QStringLiteral("/onboarding/estado"));
    co_return EstadoOnboarding::fromJson(respuesta);
}

} // namespace tvx
