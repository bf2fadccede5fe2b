#include "core/offline/sync_manager.h"

#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/offline/cola_ventas_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/reportar_excepcion.h"

#include <QDebug>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace tvx {

using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds &primeraEspera()
{
    static std::chrono::milliseconds espera = 5s;
    return espera;
}

// A sale the replay still has to take: not refused yet, and not on its own way right now.
bool hayVentaEsperando()
{
    for (const VentaPendiente &venta : ColaVentasService::obtenerPendientes()) {
        if (venta.estado != VentaPendiente::estadoError() &&
            !ColaVentasService::enVuelo(venta.idVentaLocal))
            return true;
    }
    return false;
}

} // namespace

SyncManager::SyncManager(QObject *parent) : QObject(parent), _espera(primeraEspera())
{
    _sondeo.setSingleShot(true);
    connect(&_sondeo, &QTimer::timeout, this, [this] { lanzarSinEsperar(_sondear()); });
}

void SyncManager::establecerSondeoParaPruebas(std::chrono::milliseconds primero)
{
    primeraEspera() = primero;
    syncManager()._espera = primero;
}

void SyncManager::iniciar()
{
    if (!_escuchando) {
        connect(&connectionStatus(), &ConnectionStatus::cambiado, this,
                &SyncManager::_alCambiarConexion);
        _escuchando = true;
    }
    _espera = primeraEspera();
    if (connectionStatus().conectado())
        lanzarSinEsperar(sincronizarPendientes());
    else
        _programarSondeo();
}

void SyncManager::detener()
{
    disconnect(&connectionStatus(), &ConnectionStatus::cambiado, this,
               &SyncManager::_alCambiarConexion);
    _escuchando = false;
    _sondeo.stop();
}

void SyncManager::vigilarCola()
{
    if (!_escuchando)
        return;
    _espera = primeraEspera();
    _sondeo.start(_espera);
}

void SyncManager::_alCambiarConexion()
{
    if (connectionStatus().conectado())
        lanzarSinEsperar(sincronizarPendientes());
    else
        _programarSondeo();
}

void SyncManager::_programarSondeo()
{
    if (_escuchando && !_sondeo.isActive())
        _sondeo.start(_espera);
}

// One probe: a light read that the server answers to anyone signed in. An answer says the server
// is back, and the replay runs at once.
QCoro::Task<> SyncManager::_sondear()
{
    if (!_escuchando || _sondeando)
        co_return;
    if (_sincronizando) {
        _programarSondeo(); // the run under way may leave sales waiting
        co_return;
    }
    if (!hayVentaEsperando()) {
        _espera = primeraEspera();
        co_return;
    }
    // The next probe waits longer, unless this one empties the queue.
    _espera = std::min(_espera * 2, primeraEspera() * 12);
    _sondeando = true;
    bool contesto = false;
    try {
        auto sonda = ApiService::client().get(QStringLiteral("/auth/me"));
        co_await std::move(sonda);
        contesto = true;
    } catch (...) {
        // No answer, or one the replay could not get past either.
    }
    _sondeando = false;
    if (!_escuchando)
        co_return; // stopped meanwhile (signed out): this run of the app has no queue to send
    if (contesto)
        co_await sincronizarPendientes();
    if (hayVentaEsperando())
        _programarSondeo();
    else
        _espera = primeraEspera();
}

QCoro::Task<int> SyncManager::sincronizarPendientes()
{
    if (_sincronizando)
        co_return 0;
    // The list taken now is the run's: a sale queued meanwhile waits for the next run. A sale
    // whose own request is still on its way is that request's to settle.
    QList<VentaPendiente> pendientes = ColaVentasService::obtenerPendientes();
    pendientes.removeIf(
        [](const VentaPendiente &venta) { return ColaVentasService::enVuelo(venta.idVentaLocal); });
    if (pendientes.isEmpty())
        co_return 0;
    // In the order the sales were made, so the server numbers and discounts them as they happened.
    std::stable_sort(pendientes.begin(), pendientes.end(),
                     [](const VentaPendiente &a, const VentaPendiente &b) {
                         return a.creadoEn < b.creadoEn;
                     });

    _sincronizando = true;
    emit cambiado();
    // Whatever way the run ends (its frame destroyed included), the next one must be able to start.
    const auto fin = qScopeGuard([this] {
        _sincronizando = false;
        emit cambiado();
    });
    int enviadas = 0;
    int interrumpidas = 0;
    for (const VentaPendiente &venta : std::as_const(pendientes)) {
        // A 2xx whose answer is unreadable is done: the server has the sale.
        const ResultadoEscritura resultado =
            co_await resultadoDe(_ventas.crearVentaDesdePayload(venta.payload));
        if (resultado.desconocida() || resultado.respuestaInesperada()) {
            // The server may hold it already; it knows the sale by its "id_venta_local", so the
            // next run settles it without a duplicate. Only a refusal makes it a failed sale.
            qWarning().noquote() << "Venta" << venta.idVentaLocal
                                 << "enviada sin respuesta clara; queda en la cola";
            continue;
        }
        std::exception_ptr falla = resultado.hecha() ? nullptr : resultado.falla;
        if (!falla) {
            try {
                ColaVentasService::marcarSincronizada(venta.idVentaLocal);
                emit ventaAceptada(venta.idVentaLocal);
                ++enviadas;
                if (venta.estado == VentaPendiente::estadoEnviando())
                    ++interrumpidas;
                continue;
            } catch (...) {
                falla = std::current_exception();
            }
        }
        try {
            ColaVentasService::marcarError(venta.idVentaLocal, textoDeFalla(falla));
        } catch (const std::exception &e) {
            // The sale stays queued as it was and is sent again by the next run.
            qWarning().noquote() << "No se pudo marcar la venta" << venta.idVentaLocal
                                 << "como fallida:" << QString::fromUtf8(e.what());
        }
    }
    if (interrumpidas > 0) {
        _interrumpidasSinAviso += interrumpidas;
        emit ventasInterrumpidasEnviadas();
    }
    // A sale whose replay met no answer waits for the next probe.
    if (hayVentaEsperando())
        _programarSondeo();
    co_return enviadas;
}

int SyncManager::tomarVentasInterrumpidas()
{
    return std::exchange(_interrumpidasSinAviso, 0);
}

QString SyncManager::textoDeFalla(const std::exception_ptr &falla)
{
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorHttp &error) {
        // The client's own account of the failure, then the translated failure it carries.
        ErrorHttp sinCausa = error;
        sinCausa.causa.reset();
        QString texto = QString::fromUtf8(sinCausa.what());
        if (error.causa)
            texto += QStringLiteral("\nError: %1").arg(error.causa->toString());
        return texto;
    } catch (const NetworkException &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Error desconocido");
}

SyncManager &syncManager()
{
    // Lives until the process ends: a run may still be suspended inside it at exit.
    static auto *instancia = new SyncManager;
    return *instancia;
}

} // namespace tvx
