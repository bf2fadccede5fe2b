// Requests of the deliveries resource and the records it answers with. The server stores every
// delivery, decides every transition and counts the figures; this reads what it gets.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// Delivery states as the server spells them ("entregado" but "cancelada").
namespace estado_entrega {
inline const QString porSurtir = QStringLiteral("por_surtir");
inline const QString enCamino = QStringLiteral("en_camino");
inline const QString entregado = QStringLiteral("entregado");
inline const QString cancelada = QStringLiteral("cancelada");
} // namespace estado_entrega

struct Entrega
{
    QString idEntrega;
    QString idVenta;
    std::optional<QString> idCliente;
    std::optional<QString> nombreCliente;
    std::optional<QString> idRepartidor;
    std::optional<QString> nombreRepartidor;
    std::optional<QString> folio;
    QString estado = estado_entrega::porSurtir;
    std::optional<QString> direccionEntrega;
    std::optional<QString> telefonoContacto;
    double costoEnvio = 0;
    std::optional<QString> notas;
    double totalVenta = 0;
    bool requiereCobro = false;
    std::optional<double> montoACobrar;
    std::optional<QString> metodoCobroEsperado;
    bool cobrado = false;
    std::optional<double> montoCobrado;
    std::optional<QString> metodoCobro;
    std::optional<QDateTime> fechaCobro;
    // None when missing or unreadable: it shows "—", never the moment of reading.
    std::optional<QDateTime> fechaAsignacion;
    std::optional<QDateTime> fechaEnCamino;
    std::optional<QDateTime> fechaEntregado;
    std::optional<QDateTime> fechaCancelado;

    static Entrega fromJson(const Json &json);

    // Also decides whether the delivery may be cancelled.
    bool puedeAsignar() const;
    bool puedeIniciar() const;
    bool puedeEntregar() const;
    bool puedeConfirmarCobro() const;
    // A driver known only by name, not a user of the company.
    bool repartidorExterno() const { return nombreRepartidor && !idRepartidor; }
};

struct RepartidorInfo
{
    QString idUsuario;
    QString nombre;
    std::optional<QString> rol;
    bool esRepartidor = false;
    qint64 entregasActivas = 0;

    static RepartidorInfo fromJson(const Json &json);
};

struct ResumenEntregas
{
    qint64 porSurtir = 0;
    qint64 enCamino = 0;
    qint64 entregadasHoy = 0;

    static ResumenEntregas fromJson(const Json &json);
};

struct CobroPendienteRepartidor
{
    std::optional<QString> idRepartidor;
    QString nombre;
    bool esExterno = false;
    qint64 cantidadEntregas = 0;
    double montoTotal = 0;

    static CobroPendienteRepartidor fromJson(const Json &json);
};

// A new delivery. Every value left empty stays out of the body.
struct NuevaEntrega
{
    QString idEmpresa;
    QString idVenta;
    std::optional<QString> direccionEntrega = {};
    std::optional<QString> telefonoContacto = {};
    double costoEnvio = 0;
    std::optional<QString> notas = {};
    bool requiereCobro = false;
    std::optional<double> montoACobrar = {};
    std::optional<QString> metodoCobroEsperado = {};

    Json toJson() const;
};

// The payment methods of a collection, in the order the drop-downs show them.
struct MetodoCobro
{
    QString valor;
    QString texto;
};
const QList<MetodoCobro> &metodosCobro();
inline const QString kMetodoCobroPorDefecto = QStringLiteral("efectivo");

// Holds nothing between calls: callers may run several at once. A write's answer that cannot be
// read fails with ErrorDecodificacion, although the server has applied the write by then.
class EntregasService
{
public:
    QCoro::Task<QList<Entrega>> listar(QString idEmpresa);
    QCoro::Task<QList<RepartidorInfo>> listarRepartidores(QString idEmpresa);
    QCoro::Task<ResumenEntregas> obtenerResumen(QString idEmpresa);
    QCoro::Task<QList<CobroPendienteRepartidor>> obtenerCobrosPendientes(QString idEmpresa);

    QCoro::Task<Entrega> crear(NuevaEntrega nueva);
    QCoro::Task<Entrega> asignarRepartidor(QString idEntrega, std::optional<QString> idRepartidor,
                                           std::optional<QString> nombreExterno);
    QCoro::Task<Entrega> marcarEnCamino(QString idEntrega);
    QCoro::Task<Entrega> marcarEntregado(QString idEntrega);
    QCoro::Task<Entrega> cancelar(QString idEntrega);
    QCoro::Task<Entrega> confirmarCobro(QString idEntrega, QString metodo, double monto);
};

} // namespace tvx
