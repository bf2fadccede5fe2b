/*
 * Building an object moves preferences and secrets to test stores, and destroying it leaves other
 * throwaway stores in their place. Both ends run the same reset of connection status,
 * expired-session action and time-outs, so none of these carries over between tests.
 */
#include "entorno_pruebas.h"

#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/plataforma/preferencias.h"

using namespace std::chrono_literals;

namespace tvx::test {

namespace {

void restablecerCliente()
{
    connectionStatus().marcarConectado();
    ApiService::establecerAccionSesionExpirada({});
    ApiService::establecerTiemposPorDefectoParaPruebas(10s, 10s);
    ApiService::establecerPlazoTotalParaPruebas(60s);
}

} // namespace

EntornoAislado::EntornoAislado(const QUrl &urlBase)
{
    usarPreferenciasEnArchivo(rutaPreferencias());
    auto secretos = std::make_unique<AlmacenSecretosEnMemoria>();
    // Taken before the move, which hands the store over and leaves `secretos` null.
    _secretos = secretos.get();
    establecerAlmacenSecretos(std::move(secretos));
    // A default QUrl is invalid, so without an address the client keeps its current one.
    if (urlBase.isValid())
        ApiService::establecerUrlBaseParaPruebas(urlBase);
    restablecerCliente();
}

EntornoAislado::~EntornoAislado()
{
    restablecerCliente();
    // The next test brings its own stores; until then nothing may reach the real ones.
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosEnMemoria>());
    usarPreferenciasEnArchivo(rutaPreferencias() + QStringLiteral(".cerrado"));
}

QString EntornoAislado::rutaPreferencias() const
{
    return _carpeta.filePath(QStringLiteral("preferencias.ini"));
}

} // namespace tvx::test
