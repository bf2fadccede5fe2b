// Warranty claims ("RMA"): the records as the server sends them and the requests that list them,
// register one and move it from state to state. The server owns every state change; the client
// only asks for it and shows the reloaded list.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// One state change of a claim.
struct RMAHistorialItem
{
    QString idHistorial;
    std::optional<QString> estadoAnterior;
    QString estadoNuevo;
    std::optional<QString> nombreUsuario;
    std::optional<QString> notas;
    // None when the server sent no readable date: it shows "—", never the moment of reading.
    std::optional<QDateTime> fecha;

    static RMAHistorialItem fromJson(const Json &json);
};

struct RMA
{
    QString idRma;
    std::optional<QString> folio;
    std::optional<QString> idCliente;
    std::optional<QString> nombreCliente;
    std::optional<QString> idVenta;
    QString idProducto;
    QString nombreProducto;
    std::optional<QString> idProveedor;
    std::optional<QString> nombreProveedor;
    qint64 cantidad = 0;
    QString motivo;
    QString estado; // "recibido" when the server sent none
    std::optional<QString> tipoResolucion;
    std::optional<double> montoReembolso;
    std::optional<QString> dictamen;
    std::optional<QDateTime> fechaRecepcion; // none when missing or unreadable
    std::optional<QDateTime> fechaRevision;
    std::optional<QDateTime> fechaResolucion;
    std::optional<QString> notas;
    QList<RMAHistorialItem> historial;

    static RMA fromJson(const Json &json);

    // What a claim offers depends on its state alone.
    bool estaAbierto() const;
    bool puedeRevisar() const;
    bool puedeEnviarProveedor() const;
    bool puedeDictaminar() const;
    bool puedeResolver() const;
};

// The company's counters; every key is required ("resueltas_mes" too, though nothing shows it).
struct ResumenRMA
{
    qint64 totalAbiertas = 0;
    qint64 enRevision = 0;
    qint64 esperandoProveedor = 0;
    qint64 resueltasMes = 0;
    double reembolsadoMes = 0;

    static ResumenRMA fromJson(const Json &json);
};

// What a new claim sends; the optional ids and the notes are left out of the body when absent.
struct DatosNuevoRma
{
    QString idEmpresa;
    QString idProducto;
    qint64 cantidad = 1;
    QString motivo;
    std::optional<QString> idCliente;
    std::optional<QString> idVenta;
    std::optional<QString> idProveedor;
    std::optional<QString> notas;

    Json toJson() const;
};

// Every action answers with the claim; one that cannot be read fails with ErrorDecodificacion
// although the server has applied the action by then (callers go through `escribir`).
class GarantiasService
{
public:
    QCoro::Task<ResumenRMA> obtenerResumen(QString idEmpresa);
    QCoro::Task<QList<RMA>> listar(QString idEmpresa);
    QCoro::Task<RMA> crear(DatosNuevoRma datos);
    QCoro::Task<RMA> pasarARevision(QString idRma);
    QCoro::Task<RMA> enviarAProveedor(QString idRma);
    QCoro::Task<RMA> emitirDictamen(QString idRma, bool aprobar, QString dictamen);
    QCoro::Task<RMA> resolver(QString idRma, QString tipoResolucion,
                              std::optional<double> montoReembolso, std::optional<QString> notas);
    QCoro::Task<RMA> cancelar(QString idRma);
};

// One core charge. The server owns its state: "pendiente", "devuelto", "perdido", "cancelado".
struct Casco
{
    QString idCasco;
    QString idVenta;
    QString idProducto;
    QString nombreProducto; // "—" when the server sent none
    std::optional<QString> idCliente;
    std::optional<QString> nombreCliente; // none for a counter sale
    double monto = 0;
    QString estado; // "pendiente" when the server sent none
    // None when missing or unreadable: it shows "—", never the moment of reading.
    std::optional<QDateTime> fechaCobro;
    std::optional<QDateTime> fechaResolucion;
    std::optional<QString> notas;

    static Casco fromJson(const Json &json);
};

// The company's core counters; every key is required.
struct ResumenCascos
{
    qint64 totalPendientes = 0;
    double pasivoPendiente = 0;
    qint64 devueltosMes = 0;
    qint64 perdidosMes = 0;

    static ResumenCascos fromJson(const Json &json);
};

// One product's core setting.
struct ProductoCascoConfig
{
    QString idProducto;
    QString nombre;
    std::optional<QString> sku;
    std::optional<QString> marca;
    double precioVenta = 0; // required, though nothing shows it
    bool requiereCasco = false;
    double montoCasco = 0;

    static ProductoCascoConfig fromJson(const Json &json);
};

// Core charges and settings. Every write answers with its record; one that cannot be read fails
// with ErrorDecodificacion although the server has applied it (callers go through `escribir`).
class CascosService
{
public:
    QCoro::Task<ResumenCascos> obtenerResumen(QString idEmpresa);
    QCoro::Task<QList<Casco>> listar(QString idEmpresa, QString estado);
    QCoro::Task<Casco> cobrar(QString idEmpresa, QString idProducto, QString idVenta, double monto);
    QCoro::Task<Casco> devolver(QString idCasco);
    QCoro::Task<Casco> marcarPerdido(QString idCasco);
    QCoro::Task<QList<ProductoCascoConfig>> obtenerConfig(QString idEmpresa);
    QCoro::Task<ProductoCascoConfig> actualizarConfig(QString idProducto, bool requiereCasco,
                                                      double montoCasco);
};

} // namespace tvx
