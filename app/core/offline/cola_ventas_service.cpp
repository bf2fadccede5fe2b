/*
 * Keeps the sales not yet confirmed by the server in a box on disk, one entry per sale under its
 * local id, so they outlive a restart. On opening, a damaged file is first rescued into a fresh
 * one, and the sales of an earlier file can be merged in. A VentaEnVuelo stores its sale as being
 * sent and marks it in memory while it lives; saldar() then deletes the entry. What the person
 * must know gathers in one notice that tomarAviso() hands over. Until inicializar() has run,
 * writes throw and reads answer empty.
 */
#include "core/offline/cola_ventas_service.h"

#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/reportar_excepcion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <utility>

namespace tvx {

namespace {

std::unique_ptr<CajaClaveValor> &cajaCola()
{
    // Never destroyed among the static destructors, where Qt's SQL layer may already be gone;
    // cerrar() lets go of it while the application still exists.
    static auto *laCaja = new std::unique_ptr<CajaClaveValor>();
    return *laCaja;
}

// Sales whose request this run has on its way, and which opening of the box they belong to.
struct Vuelos
{
    // Held in memory only: after a restart no sale is on its way, even if its stored state still
    // says it is being sent.
    QSet<QString> ids;
    // Raised by each cerrar(), so a VentaEnVuelo made before it can tell that it belongs to an
    // earlier opening.
    quint64 generacion = 0;
};

Vuelos &vuelos()
{
    static Vuelos estado;
    return estado;
}

QString &avisoCola()
{
    static QString texto;
    return texto;
}

// Seven ids give the first five followed by " y 2 más"; five or fewer are listed in full.
QString listaDeIds(const QStringList &ids)
{
    constexpr int mostrados = 5;
    QString lista = ids.mid(0, mostrados).join(QStringLiteral(", "));
    if (ids.size() > mostrados)
        lista += QStringLiteral(" y %1 más").arg(ids.size() - mostrados);
    return lista;
}

QString textoRescate(qsizetype recuperadas, const std::optional<QStringList> &perdidas,
                     const QString &aparte)
{
    QStringList partes{QStringLiteral("El archivo de las ventas sin enviar de esta PC estaba "
                                      "dañado.")};
    if (recuperadas == 0)
        partes << QStringLiteral("No se pudo recuperar ninguna venta de él.");
    else if (recuperadas == 1)
        partes << QStringLiteral("Se recuperó 1 venta; se enviará al servidor cuando haya "
                                 "conexión.");
    else
        partes << QStringLiteral("Se recuperaron %1 ventas; se enviarán al servidor cuando haya "
                                 "conexión.")
                      .arg(recuperadas);
    // No list at all means the losses cannot be known, so the person is asked to check everything.
    // An empty list means nothing was lost and adds no paragraph.
    if (!perdidas)
        partes << QStringLiteral("Puede faltar alguna venta que no se pudo leer: revisa que las "
                                 "ventas cobradas sin conexión hayan llegado al servidor.");
    else if (perdidas->size() == 1)
        partes << QStringLiteral("No se pudo leer 1 venta que esperaba en la cola (identificador "
                                 "%1): revisa si llegó al servidor y, si no, vuelve a "
                                 "registrarla.")
                      .arg(listaDeIds(*perdidas));
    else if (perdidas->size() > 1)
        partes << QStringLiteral("No se pudieron leer %1 ventas que esperaban en la cola "
                                 "(identificadores %2): revisa si llegaron al servidor y, si no, "
                                 "vuelve a registrarlas.")
                      .arg(perdidas->size())
                      .arg(listaDeIds(*perdidas));
    partes << QStringLiteral("El archivo dañado se guardó aparte, sin cambios:\n%1")
                  .arg(QDir::toNativeSeparators(aparte));
    return partes.join(QStringLiteral("\n\n"));
}

// A sale that can be sent as it stands, under the key it is kept by.
bool ventaLegible(const QString &clave, const QByteArray &valor)
{
    try {
        const VentaPendiente venta = VentaPendiente::fromJson(parsearJson(valor));
        // The sale's own id and the one inside the payload must both match the key: later steps
        // find the entry by that id, and the server knows the sale by it. An entry under v-1 whose
        // payload says v-2 is therefore not taken as readable.
        return venta.idVentaLocal == clave &&
               leerCadenaEstricta(venta.payload, "id_venta_local") == clave;
    } catch (const ErrorDecodificacion &) {
        return false;
    }
}

// The first readable sale of each key, in the order read.
QList<QPair<QString, QByteArray>> ventasLegibles(const RescateCaja &leido)
{
    QSet<QString> vistas;
    QList<QPair<QString, QByteArray>> legibles;
    for (const auto &[clave, valor] : leido.entradas) {
        // A key is marked as seen only once a readable value was found, so a damaged first copy
        // does not hide a good later one. From A damaged, A good, A good, B good come the second A
        // and B.
        if (!vistas.contains(clave) && ventaLegible(clave, valor)) {
            vistas.insert(clave);
            legibles.append({clave, valor});
        }
    }
    return legibles;
}

// The keys listed that gave no readable sale; none known when the list itself was lost.
std::optional<QStringList> ventasPerdidas(const RescateCaja &leido,
                                          const QList<QPair<QString, QByteArray>> &legibles)
{
    // Without the list of keys there is nothing to compare with, and an empty answer would claim
    // that no sale was lost.
    if (!leido.claves)
        return std::nullopt;
    QSet<QString> leidas;
    for (const auto &venta : legibles)
        leidas.insert(venta.first);
    QStringList perdidas;
    // With A, B and C listed and A and C readable, B is the one lost.
    for (const QString &clave : *leido.claves)
        if (!leidas.contains(clave))
            perdidas.append(clave);
    return perdidas;
}

// The sales that can still be read go into a fresh box; each keeps its own local id, which the
// server knows it by, so one the server already took is not made twice when it is sent again.
QString rescatarCola()
{
    const QString nombre = ColaVentasService::nombreCaja();
    const RescateCaja rescate = CajaClaveValor::rescatar(nombre);
    // Checked before the file is replaced, so the fresh box receives just sales that can be sent.
    const QList<QPair<QString, QByteArray>> lista = ventasLegibles(rescate);
    // ventasLegibles() gives each key once, so no insert overwrites another and the size is the
    // number of sales recovered.
    QHash<QString, QByteArray> legibles;
    for (const auto &[clave, valor] : lista)
        legibles.insert(clave, valor);
    // A failure here leaves through inicializar() before it opens the box, so the queue stays
    // closed instead of starting empty.
    const QString aparte = CajaClaveValor::reemplazar(nombre, legibles, Durabilidad::completa);
    return textoRescate(legibles.size(), ventasPerdidas(rescate, lista), aparte);
}

QString textoFusion(const QString &archivo, qsizetype agregadas,
                    const std::optional<QStringList> &perdidas, const QString &aparte,
                    const QString &sinApartar)
{
    QStringList partes{QStringLiteral("En la carpeta donde Tovaral guardaba sus datos quedó un "
                                      "archivo de ventas sin enviar:\n%1")
                           .arg(QDir::toNativeSeparators(archivo))};
    if (agregadas == 0)
        partes << QStringLiteral("Ninguna de sus ventas faltaba en la cola de esta PC.");
    else if (agregadas == 1)
        partes << QStringLiteral("Se agregó 1 venta de ese archivo a la cola de esta PC; se "
                                 "enviará al servidor cuando haya conexión.");
    else
        partes << QStringLiteral("Se agregaron %1 ventas de ese archivo a la cola de esta PC; se "
                                 "enviarán al servidor cuando haya conexión.")
                      .arg(agregadas);
    if (!perdidas)
        partes << QStringLiteral("El archivo estaba dañado y puede faltar alguna venta que no se "
                                 "pudo leer: revisa que las ventas cobradas sin conexión hayan "
                                 "llegado al servidor.");
    else if (perdidas->size() == 1)
        partes << QStringLiteral("No se pudo leer 1 venta de ese archivo (identificador %1): "
                                 "revisa si llegó al servidor y, si no, vuelve a registrarla.")
                      .arg(listaDeIds(*perdidas));
    else if (perdidas->size() > 1)
        partes << QStringLiteral("No se pudieron leer %1 ventas de ese archivo (identificadores "
                                 "%2): revisa si llegaron al servidor y, si no, vuelve a "
                                 "registrarlas.")
                      .arg(perdidas->size())
                      .arg(listaDeIds(*perdidas));
    // `aparte` holds a path only when `sinApartar` is empty; otherwise the latter carries the
    // reason why the file could not be moved.
    if (sinApartar.isEmpty())
        partes << QStringLiteral("Ese archivo se guardó aparte, sin cambios:\n%1")
                      .arg(QDir::toNativeSeparators(aparte));
    else
        partes << QStringLiteral("Ese archivo no se pudo guardar aparte y se revisará de nuevo la "
                                 "próxima vez que abras Tovaral; una venta ya enviada no se "
                                 "registra dos veces.\n\nDetalle: %1")
                      .arg(sinApartar);
    return partes.join(QStringLiteral("\n\n"));
}

CajaClaveValor &cajaParaEscribir()
{
    // Throws where the reads answer empty: a sale that was not stored must not look as if it had
    // been.
    if (!cajaCola())
        throw ErrorCaja(ColaVentasService::nombreCaja(), QStringLiteral("la caja no está abierta"));
    return *cajaCola();
}

} // namespace

void ColaVentasService::inicializar()
{
    if (cajaCola())
        return;
    // Checked before the box is opened, because the rescue replaces the file under the name it is
    // opened by. An empty text means no damage was found.
    const QString dano = CajaClaveValor::revisarIntegridad(nombreCaja());
    if (!dano.isEmpty()) {
        qWarning().noquote() << "Cola de ventas dañada, se rescata lo legible:" << dano;
        avisoCola() = rescatarCola();
    }
    cajaCola() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::completa);
    // Remembers that the exit routine is registered, so closing and reopening does not add it
    // again.
    static bool rutinaInstalada = false;
    if (!rutinaInstalada && QCoreApplication::instance()) {
        qAddPostRoutine(&ColaVentasService::cerrar);
        rutinaInstalada = true;
    }
}

qsizetype ColaVentasService::fusionarColaAnterior(const QString &archivo)
{
    // Returns at once if the queue is already open. Otherwise it opens it, and a rescue made on
    // the way leaves its notice before the one below is added.
    inicializar();
    const RescateCaja leido = CajaClaveValor::leerArchivo(nombreCaja(), archivo);
    const QList<QPair<QString, QByteArray>> legibles = ventasLegibles(leido);
    const std::optional<QStringList> perdidas = ventasPerdidas(leido, legibles);
    // Sales whose key the queue already holds are left as they are: with A, B and C in the file
    // and B in the queue, A and C are added and the result is 2.
    const QStringList agregadas = cajaParaEscribir().agregarFaltantes(legibles);
    // Only once they are in the queue: a crash before leaves the old file to the next start,
    // which finds the sales already there.
    QString aparte;
    QString sinApartar;
    try {
        aparte = CajaClaveValor::apartarArchivo(nombreCaja(), archivo, QStringLiteral("fusionada"));
    } catch (const ErrorCaja &e) {
        // Not fatal, since the sales are already in the queue; the reason goes into the notice and
        // the merge still counts.
        sinApartar = e.motivo();
    }
    qInfo().noquote() << "Cola anterior" << archivo << "fusionada:" << agregadas.size()
                      << "ventas agregadas de" << legibles.size() << "; aparte:" << aparte;
    // No notice when nothing was added, nothing was lost and the file was set aside: the person
    // has nothing to do or to know.
    if (!agregadas.isEmpty() || !sinApartar.isEmpty() || !perdidas || !perdidas->isEmpty()) {
        const QString texto = textoFusion(archivo, agregadas.size(), perdidas, aparte, sinApartar);
        // Added after a notice still waiting, so the text about a rescued queue is not lost.
        avisoCola() = avisoCola().isEmpty() ? texto : avisoCola() + QStringLiteral("\n\n") + texto;
    }
    return agregadas.size();
}

void ColaVentasService::cerrar()
{
    cajaCola().reset();
    vuelos().ids.clear();
    // A VentaEnVuelo that outlives this call no longer matches, so it cannot remove the mark that
    // a new one sets for the same sale after reopening.
    ++vuelos().generacion;
}

QString ColaVentasService::tomarAviso()
{
    return std::exchange(avisoCola(), QString());
}

bool ColaVentasService::abierta()
{
    return cajaCola() != nullptr;
}

void ColaVentasService::encolar(const VentaPendiente &venta)
{
    // The local id is the key, so queuing the same sale again replaces its entry instead of adding
    // a second one.
    cajaParaEscribir().escribir(venta.idVentaLocal, serializarJson(venta.toJson()));
}

void ColaVentasService::marcarError(const QString &idVentaLocal, const QString &error)
{
    CajaClaveValor &laCaja = cajaParaEscribir();
    const std::optional<QByteArray> guardada = laCaja.leer(idVentaLocal);
    // The sale may have been confirmed and deleted meanwhile; writing it back would queue it
    // again.
    if (!guardada)
        return;
    // The stored sale is read back and only its state and last error change, so the payload stays
    // what was queued.
    VentaPendiente venta = VentaPendiente::fromJson(parsearJson(*guardada));
    venta.estado = VentaPendiente::estadoError();
    venta.ultimoError = error;
    laCaja.escribir(idVentaLocal, serializarJson(venta.toJson()));
}

void ColaVentasService::marcarSincronizada(const QString &idVentaLocal)
{
    cajaParaEscribir().borrar(idVentaLocal);
}

QList<VentaPendiente> ColaVentasService::obtenerPendientes()
{
    QList<VentaPendiente> ventas;
    if (!cajaCola())
        return ventas;
    // Every stored sale is listed whatever its state, those with an error or being sent included.
    // One that cannot be read does not stop the others.
    for (const auto &[clave, valor] : cajaCola()->entradas()) {
        try {
            ventas.append(VentaPendiente::fromJson(parsearJson(valor)));
        } catch (const ErrorDecodificacion &e) {
            qWarning().noquote() << "Venta en cola ilegible, se deja sin tocar:" << clave
                                 << QString::fromUtf8(e.what());
        }
    }
    return ventas;
}

QList<VentaPendiente> ColaVentasService::obtenerConError()
{
    QList<VentaPendiente> conError;
    // The loop keeps the returned list alive until it ends, and it is a copy of the stored data,
    // so moving sales out of it leaves the queue untouched.
    for (VentaPendiente &venta : obtenerPendientes())
        if (venta.estado == VentaPendiente::estadoError())
            conError.append(std::move(venta));
    return conError;
}

qint64 ColaVentasService::cantidadPendientes()
{
    // Counts entries without decoding them, so an unreadable one counts too: with three stored and
    // one unreadable this gives 3, while obtenerPendientes() gives 2 sales.
    return cajaCola() ? cajaCola()->cantidad() : 0;
}

bool ColaVentasService::enVuelo(const QString &idVentaLocal)
{
    return vuelos().ids.contains(idVentaLocal);
}

VentaEnVuelo::VentaEnVuelo(VentaPendiente venta)
    : _id(venta.idVentaLocal), _generacion(vuelos().generacion)
{
    // `venta` is this object's own copy; the error of an earlier attempt is cleared along with the
    // change of state.
    venta.estado = VentaPendiente::estadoEnviando();
    venta.ultimoError.reset();
    // Stored before it is marked: if the write throws, the destructor does not run for a
    // half-built object, and a mark set earlier would stay.
    ColaVentasService::encolar(venta);
    vuelos().ids.insert(_id);
}

VentaEnVuelo::~VentaEnVuelo()
{
    // Takes away just the mark in memory. Unless saldar() deleted it, the stored sale stays in the
    // queue for another attempt.
    if (vigente())
        vuelos().ids.remove(_id);
}

bool VentaEnVuelo::vigente() const
{
    // An open box is not enough: after closing and reopening, abierta() is true again but the
    // generation has moved from, say, 0 to 1.
    return _generacion == vuelos().generacion && ColaVentasService::abierta();
}

void VentaEnVuelo::saldar()
{
    if (!vigente())
        return;
    try {
        // Deletes the stored sale; the mark stays until the destructor. A failure is reported and
        // not thrown, and the entry may then remain and be sent again under the same local id.
        ColaVentasService::marcarSincronizada(_id);
    } catch (...) {
        reportarExcepcionActual();
    }
}

} // namespace tvx
