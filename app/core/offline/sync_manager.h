// Sends the offline queue to the server again, one run at a time, when the connection comes back
// or the user asks for it.
#pragma once

#include "core/services/venta_service.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tvx {

class SyncManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool sincronizando READ sincronizando NOTIFY cambiado)
public:
    explicit SyncManager(QObject *parent = nullptr);

    bool sincronizando() const { return _sincronizando; }

    // Follows the connection status until detener(), and replays at once what is queued: sales
    // left by an earlier run of the app would otherwise wait while the connection stays up.
    void iniciar();
    void detener();

    // Replays every queued sale, pending or failed, in the order they were made; deletes each
    // one the server accepts and marks the others failed. Returns how many were accepted; 0 at
    // once, sending nothing, when a run is already under way or the queue is empty.
    QCoro::Task<int> sincronizarPendientes();

    // The text stored on a sale whose replay failed.
    static QString textoDeFalla(const std::exception_ptr &falla);

    // How many sales whose request an earlier run of the app never saw answered (a crash, a
    // power cut) the replay has since settled; the count starts again from 0.
    int tomarVentasInterrumpidas();

signals:
    // A run started or ended.
    void cambiado();
    // A run settled sales that an earlier run of the app left on their way.
    void ventasInterrumpidasEnviadas();

private:
    void _alCambiarConexion();

    bool _sincronizando = false;
    bool _escuchando = false;
    int _interrumpidasSinAviso = 0;
    VentaService _ventas;
};

// The process-wide manager, created at its first use.
SyncManager &syncManager();

} // namespace tvx
