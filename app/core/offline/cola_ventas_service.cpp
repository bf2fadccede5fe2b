#include "core/offline/cola_ventas_service.h"

#include "core/plataforma/caja_clave_valor.h"
#include "core/utils/reportar_excepcion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>

#include <memory>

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
    QSet<QString> ids;
    quint64 generacion = 0;
};

Vuelos &vuelos()
{
    static Vuelos estado;
    return estado;
}

CajaClaveValor &cajaParaEscribir()
{
    if (!cajaCola())
        throw ErrorCaja(ColaVentasService::nombreCaja(), QStringLiteral("la caja no está abierta"));
    return *cajaCola();
}

} // namespace

void ColaVentasService::inicializar()
{
    if (cajaCola())
        return;
    cajaCola() = std::make_unique<CajaClaveValor>(nombreCaja(), Durabilidad::completa);
    static bool rutinaInstalada = false;
    if (!rutinaInstalada && QCoreApplication::instance()) {
        qAddPostRoutine(&ColaVentasService::cerrar);
        rutinaInstalada = true;
    }
}

void ColaVentasService::cerrar()
{
    cajaCola().reset();
    vuelos().ids.clear();
    ++vuelos().generacion;
}

bool ColaVentasService::abierta()
{
    return cajaCola() != nullptr;
}

void ColaVentasService::encolar(const VentaPendiente &venta)
{
    cajaParaEscribir().escribir(venta.idVentaLocal, serializarJson(venta.toJson()));
}

void ColaVentasService::marcarError(const QString &idVentaLocal, const QString &error)
{
    CajaClaveValor &laCaja = cajaParaEscribir();
    const std::optional<QByteArray> guardada = laCaja.leer(idVentaLocal);
    if (!guardada)
        return;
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
    for (VentaPendiente &venta : obtenerPendientes())
        if (venta.estado == VentaPendiente::estadoError())
            conError.append(std::move(venta));
    return conError;
}

qint64 ColaVentasService::cantidadPendientes()
{
    return cajaCola() ? cajaCola()->cantidad() : 0;
}

bool ColaVentasService::enVuelo(const QString &idVentaLocal)
{
    return vuelos().ids.contains(idVentaLocal);
}

VentaEnVuelo::VentaEnVuelo(VentaPendiente venta)
    : _id(venta.idVentaLocal), _generacion(vuelos().generacion)
{
    venta.estado = VentaPendiente::estadoEnviando();
    venta.ultimoError.reset();
    ColaVentasService::encolar(venta);
    vuelos().ids.insert(_id);
}

VentaEnVuelo::~VentaEnVuelo()
{
    if (vigente())
        vuelos().ids.remove(_id);
}

bool VentaEnVuelo::vigente() const
{
    return _generacion == vuelos().generacion && ColaVentasService::abierta();
}

void VentaEnVuelo::saldar()
{
    if (!vigente())
        return;
    try {
        ColaVentasService::marcarSincronizada(_id);
    } catch (...) {
        reportarExcepcionActual();
    }
}

} // namespace tvx
