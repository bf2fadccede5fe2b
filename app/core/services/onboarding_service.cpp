#include "core/services/onboarding_service.h"

#include "core/network/api_service.h"
#include "core/plataforma/preferencias.h"

namespace tvx {

namespace {
const QString kClaveOculto = QStringLiteral("onboarding_oculto");
}

EstadoOnboarding EstadoOnboarding::fromJson(const Json &json)
{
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

bool OnboardingDismiss::estaOculto()
{
    return preferencias().value(kClaveOculto, false).toBool();
}

void OnboardingDismiss::ocultar()
{
    QSettings &ajustes = preferencias();
    ajustes.setValue(kClaveOculto, true);
    ajustes.sync();
}

} // namespace tvx
