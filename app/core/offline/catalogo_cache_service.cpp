#include "core/offline/catalogo_cache_service.h"

#include "core/plataforma/caja_clave_valor.h"

#include <QCoreApplication>

#include <memory>

namespace tvx {

namespace {

std::unique_ptr<CajaClaveValor> &cajaCatalogo()
{
    // Never destroyed among the static destructors, where Qt's SQL layer may already be gone;
    // cerrar() lets go of it while the application still exists.
    static auto *laCaja = new std::unique_ptr<CajaClaveValor>();
    return *laCaja;
}

} // namespace

void CatalogoCacheService::inicializar()
{
    if (cajaCatalogo())
        return;
    // A copy of what the server holds: losing the last save on a power cut costs nothing.
    cajaCatalogo() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::normal);
    static bool rutinaInstalada = false;
    if (!rutinaInstalada && QCoreApplication::instance()) {
        qAddPostRoutine(&CatalogoCacheService::cerrar);
        rutinaInstalada = true;
    }
}

void CatalogoCacheService::cerrar()
{
    cajaCatalogo().reset();
}

bool CatalogoCacheService::abierta()
{
    return cajaCatalogo() != nullptr;
}

QString CatalogoCacheService::clave(const QString &espacio, const QString &idEmpresa)
{
    return espacio + QLatin1Char('_') + idEmpresa;
}

void CatalogoCacheService::guardar(const QString &espacio, const QString &idEmpresa,
                                   const Json &valor)
{
    if (cajaCatalogo())
        cajaCatalogo()->escribir(clave(espacio, idEmpresa), serializarJson(valor));
}

std::optional<Json> CatalogoCacheService::leer(const QString &espacio, const QString &idEmpresa)
{
    if (!cajaCatalogo())
        return std::nullopt;
    const std::optional<QByteArray> texto = cajaCatalogo()->leer(clave(espacio, idEmpresa));
    if (!texto)
        return std::nullopt;
    return parsearJson(*texto);
}

bool CatalogoCacheService::tieneDatos(const QString &espacio, const QString &idEmpresa)
{
    return cajaCatalogo() && cajaCatalogo()->contiene(clave(espacio, idEmpresa));
}

void CatalogoCacheService::guardarAparte(const QString &espacio, const QString &idEmpresa,
                                         const QByteArray &cuerpo)
{
    CajaClaveValor::escribirAparte(nombreCaja(), clave(espacio, idEmpresa), cuerpo);
}

std::optional<QByteArray> CatalogoCacheService::leerAparte(const QString &espacio,
                                                           const QString &idEmpresa)
{
    return CajaClaveValor::leerAparte(nombreCaja(), clave(espacio, idEmpresa));
}

} // namespace tvx
