#include "core/offline/catalogo_cache_service.h"

#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/memoria_libre.h"
#include "core/utils/reportar_excepcion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QScopeGuard>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace tvx {

namespace {

std::unique_ptr<CajaClaveValor> &cajaCatalogo()
{
    // Never destroyed among the static destructors, where Qt's SQL layer may already be gone;
    // cerrar() lets go of it while the application still exists.
    static auto *laCaja = new std::unique_ptr<CajaClaveValor>();
    return *laCaja;
}

// The queued writes, one at a time in their order. Never destroyed, like the box.
QThreadPool &colaGuardados()
{
    static auto *cola = [] {
        auto *pool = new QThreadPool;
        pool->setMaxThreadCount(1);
        return pool;
    }();
    return *cola;
}

// The keys with a queued write, and how many: they count as stored already.
QMutex &mutexPendientes()
{
    static QMutex mutex;
    return mutex;
}
QHash<QString, int> &pendientes()
{
    static auto *claves = new QHash<QString, int>();
    return *claves;
}

bool guardadoPendiente(const QString &clave)
{
    const QMutexLocker bloqueo(&mutexPendientes());
    return pendientes().contains(clave);
}

QString &avisoCatalogo()
{
    static QString texto;
    return texto;
}

} // namespace

void CatalogoCacheService::inicializar()
{
    if (cajaCatalogo())
        return;
    // A copy of what the server holds: losing the last save on a power cut costs nothing, and a
    // damaged file costs a reload, never a counter that cannot start.
    try {
        cajaCatalogo() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::normal);
    } catch (const ErrorCaja &e) {
        if (!e.danada())
            throw;
        qWarning().noquote() << "Copia del catálogo dañada, se aparta:" << e.what();
        const QString aparte = CajaClaveValor::apartar(nombreCaja());
        cajaCatalogo() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::normal);
        avisoCatalogo() = QStringLiteral(
                      "La copia del catálogo guardada en esta PC estaba dañada. Tovaral empezó "
                      "con una copia vacía, que se vuelve a llenar desde el servidor conforme "
                      "cargas productos, clientes y niveles de precio.\n\n"
                      "El archivo dañado se guardó aparte:\n%1")
                      .arg(QDir::toNativeSeparators(aparte));
    }
    static bool rutinaInstalada = false;
    if (!rutinaInstalada && QCoreApplication::instance()) {
        qAddPostRoutine(&CatalogoCacheService::cerrar);
        rutinaInstalada = true;
    }
}

void CatalogoCacheService::cerrar()
{
    esperarGuardados();
    cajaCatalogo().reset();
}

QString CatalogoCacheService::tomarAviso()
{
    return std::exchange(avisoCatalogo(), QString());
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
    // A queued write of this key is older: landing after this one, it would undo it.
    if (guardadoPendiente(clave(espacio, idEmpresa)))
        esperarGuardados();
    if (cajaCatalogo())
        cajaCatalogo()->escribir(clave(espacio, idEmpresa), serializarJson(valor));
}

std::optional<Json> CatalogoCacheService::leer(const QString &espacio, const QString &idEmpresa)
{
    // A queued write of this key is the newest copy.
    if (guardadoPendiente(clave(espacio, idEmpresa)))
        esperarGuardados();
    if (!cajaCatalogo())
        return std::nullopt;
    const std::optional<QByteArray> texto = cajaCatalogo()->leer(clave(espacio, idEmpresa));
    if (!texto)
        return std::nullopt;
    return parsearJson(*texto);
}

bool CatalogoCacheService::tieneDatos(const QString &espacio, const QString &idEmpresa)
{
    {
        const QMutexLocker bloqueo(&mutexPendientes());
        if (pendientes().contains(clave(espacio, idEmpresa)))
            return true;
    }
    return cajaCatalogo() && cajaCatalogo()->contiene(clave(espacio, idEmpresa));
}

void CatalogoCacheService::guardarAparte(const QString &espacio, const QString &idEmpresa,
                                         const QByteArray &cuerpo)
{
    esperarGuardados();
    CajaClaveValor::escribirAparte(nombreCaja(), clave(espacio, idEmpresa), cuerpo);
}

std::optional<QByteArray> CatalogoCacheService::leerAparte(const QString &espacio,
                                                           const QString &idEmpresa)
{
    esperarGuardados();
    return CajaClaveValor::leerAparte(nombreCaja(), clave(espacio, idEmpresa));
}

void CatalogoCacheService::guardarAparteEnCola(const QString &espacio, const QString &idEmpresa,
                                               QByteArray cuerpo)
{
    const QString nombre = clave(espacio, idEmpresa);
    {
        const QMutexLocker bloqueo(&mutexPendientes());
        ++pendientes()[nombre];
    }
    colaGuardados().start([nombre, cuerpo = std::move(cuerpo)]() mutable {
        const LiberarAlSalir liberar(cuerpo);
        auto terminar = qScopeGuard([&nombre] {
            const QMutexLocker bloqueo(&mutexPendientes());
            if (--pendientes()[nombre] <= 0)
                pendientes().remove(nombre);
        });
        try {
            CajaClaveValor::escribirAparte(nombreCaja(), nombre, cuerpo);
        } catch (...) {
            // Reported from the UI thread, where the report is sent.
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [falla = std::current_exception()] { reportarExcepcion(falla); },
                    Qt::QueuedConnection);
        }
    });
}

void CatalogoCacheService::esperarGuardados()
{
    colaGuardados().waitForDone();
}

} // namespace tvx
