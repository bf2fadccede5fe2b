// The queue of sales charged without connection, kept in its box until the server takes them.
#pragma once

#include "core/offline/venta_pendiente.h"

#include <QList>
#include <QString>

namespace tvx {

class ColaVentasService
{
public:
    ColaVentasService() = delete;
    static QString nombreCaja() { return QStringLiteral("tvx_cola_ventas_offline"); }

    // Opens the box once at start-up; throws ErrorCaja when it cannot be opened. A damaged box
    // is never read as an empty one: the sales that can still be read go into a fresh box and the
    // damaged file is kept aside, with a notice for the person (tomarAviso).
    static void inicializar();
    // An older queue file (`archivo`, in another folder) left while this one was in use: the
    // sales it holds that this queue lacks join it, each under its own local id, which the server
    // knows it by, so one sent before is not made twice. Then the old file is set aside in its
    // folder ("<caja>.fusionada-<when>.sqlite"), so that it is merged once, and the person is
    // told how many sales joined (tomarAviso). Opens the box first (inicializar). Throws
    // ErrorCaja when the box cannot be opened or the old file read; the old file then stays.
    // Gives how many sales joined.
    static qsizetype fusionarColaAnterior(const QString &archivo);
    // What the person must be told about the last opening, once; empty when nothing happened.
    static QString tomarAviso();
    // Lets go of the box (at exit; tests reopen it).
    static void cerrar();
    static bool abierta();

    // Writes throw ErrorCaja when the box is not open or the write fails: a sale that was not
    // stored must never be reported to the cashier as saved.
    // Stores the sale under its local id, replacing one with the same id; on disk when it returns.
    static void encolar(const VentaPendiente &venta);
    static void marcarError(const QString &idVentaLocal, const QString &error);
    static void marcarSincronizada(const QString &idVentaLocal);

    // Every readable entry, pending or failed, in ascending key order. An unreadable entry is
    // left in the box untouched and skipped, so it cannot hold back the others.
    static QList<VentaPendiente> obtenerPendientes();
    static QList<VentaPendiente> obtenerConError();
    // Every entry, readable or not.
    static qint64 cantidadPendientes();

    // True while this run of the app has the sale's own request on its way (VentaEnVuelo).
    static bool enVuelo(const QString &idVentaLocal);
};

// A sale whose request is on its way: it waits in the queue, marked "enviando", so that a crash
// leaves it to the next start's replay, which the server takes by its local id. Meanwhile this
// run's replay leaves it alone. The record belongs to the box it was written in: once that box is
// closed, nothing here touches the queue again.
class VentaEnVuelo
{
public:
    // Throws ErrorCaja when it could not be written.
    explicit VentaEnVuelo(VentaPendiente venta);
    ~VentaEnVuelo();
    VentaEnVuelo(const VentaEnVuelo &) = delete;
    VentaEnVuelo &operator=(const VentaEnVuelo &) = delete;

    // Its box is still the one open.
    bool vigente() const;
    // The answer settled it: the record goes. A failure to remove it is reported; the replay
    // then finds the sale already made.
    void saldar();

private:
    QString _id;
    quint64 _generacion;
};

} // namespace tvx
