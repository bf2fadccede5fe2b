// Sends the offline queue to the server again, one run at a time, when the connection comes back
// or the user asks for it. While a sale waits, it asks the server on a timer whether it answers
// again, so a counter left idle still gets its sales out.
#pragma once

#include "core/services/venta_service.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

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

    // A sale was just queued: ask the server soon, and then less and less often, until it
    // answers; then replay. Nothing while stopped.
    void vigilarCola();
    // Whether a probe is due (a sale waits and the manager follows the connection).
    bool sondeoProgramado() const { return _sondeo.isActive(); }
    // The first wait of the probe (5 s); each probe that meets no answer doubles it, up to
    // twelve times the first. Tests shorten it.
    static void establecerSondeoParaPruebas(std::chrono::milliseconds primero);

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
    // The server accepted a queued sale, which left the queue.
    void ventaAceptada(const QString &idVentaLocal);

private:
    void _alCambiarConexion();
    void _programarSondeo();
    QCoro::Task<> _sondear();

    bool _sincronizando = false;
    bool _escuchando = false;
    bool _sondeando = false;
    int _interrumpidasSinAviso = 0;
    VentaService _ventas;
    QTimer _sondeo;
    std::chrono::milliseconds _espera{0};
};

// The process-wide manager, created at its first use.
SyncManager &syncManager();

} // namespace tvx
