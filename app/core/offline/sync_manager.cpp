#include "core/offline/sync_manager.h"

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

SyncManager::SyncManager(QObject *parent) : QObject(parent) {}

void SyncManager::iniciar()
{
    if (!_escuchando) {
        connect(&connectionStatus(), &ConnectionStatus::cambiado, this,
                &SyncManager::_alCambiarConexion);
        _escuchando = true;
    }
    if (connectionStatus().conectado())
        lanzarSinEsperar(sincronizarPendientes());
}

void SyncManager::detener()
{
    disconnect(&connectionStatus(), &ConnectionStatus::cambiado, this,
               &SyncManager::_alCambiarConexion);
    _escuchando = false;
}

void SyncManager::_alCambiarConexion()
{
    if (connectionStatus().conectado())
        lanzarSinEsperar(sincronizarPendientes());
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
        if (resultado.desconocida()) {
            // The server may hold it already; it knows the sale by its "id_venta_local", so the
            // next run settles it without a duplicate. Only a refusal makes it a failed sale.
            qWarning().noquote() << "Venta" << venta.idVentaLocal
                                 << "enviada sin respuesta; queda en la cola";
            continue;
        }
        std::exception_ptr falla = resultado.hecha() ? nullptr : resultado.falla;
        if (!falla) {
            try {
                ColaVentasService::marcarSincronizada(venta.idVentaLocal);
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
            texto += QStringLiteral("\nError: ") + error.causa->toString();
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
