// Requests of the server's sales: build and send a new sale, list, look up and cancel sales.
#pragma once

#include "core/models/venta_creada.h"
#include "core/models/venta_lookup.h"
#include "core/utils/json_fwd.h"

#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// One sold line of a new sale.
struct DetalleVentaPayload
{
    QString idProducto;
    qint64 cantidad = 0;
    std::optional<double> precioOverride; // the unit price the cashier typed

    Json toJson() const;
};

// One payment of a new sale.
struct PagoPayload
{
    QString metodoPago; // "efectivo", "tarjeta" or "transferencia"
    double monto = 0;
    std::optional<double> montoRecibido; // cash handed over

    Json toJson() const;
};

struct FiltrosVentas
{
    std::optional<QString> idCliente = {};
    std::optional<qint64> folio = {};
    std::optional<QDate> fechaDesde = {};
    std::optional<QDate> fechaHasta = {};
    bool soloConCascoPendiente = false;
};

class VentaService
{
public:
    // The body of a new sale. It is kept as JSON, not a class, so the offline queue can store it
    // and send it again unchanged.
    static Json construirPayload(const QString &idEmpresa, const std::optional<QString> &idCliente,
                                 const std::optional<QString> &idNivelPrecio, double descuentoTotal,
                                 const QList<DetalleVentaPayload> &detalles,
                                 const QList<PagoPayload> &pagos, const QString &idVentaLocal,
                                 bool generarCxc, std::optional<qint64> diasCredito);

    // Sends the payload exactly as given. A malformed answer arrives after the server stored the
    // sale, so it fails with ErrorDecodificacion, never as a connection problem.
    QCoro::Task<VentaCreada> crearVentaDesdePayload(Json payload);
    QCoro::Task<QList<VentaLookup>> obtenerVentas(QString idEmpresa, qint64 dias, qint64 limit,
                                                  FiltrosVentas filtros = {});
    QCoro::Task<VentaLookup> obtenerVenta(QString idVenta);
    QCoro::Task<VentaCreada> cancelarVenta(QString idVenta, QString motivo);
};

// "YYYY-MM-DD" from the date's own fields.
QString fechaConsulta(const QDate &fecha);

} // namespace tvx
