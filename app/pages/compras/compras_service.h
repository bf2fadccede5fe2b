// Requests of the purchases resource: the history, direct purchases and purchase orders. The
// server owns stock, states, folios, totals and the payables a purchase opens.
#pragma once

#include "pages/compras/compra.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// One line of a new purchase or order.
struct LineaCompraNueva
{
    QString idProducto;
    qint64 cantidad = 0;
    double costoUnitario = 0;
    // A direct purchase may set the product's sale price; an order never does.
    std::optional<double> precioVentaNuevo = {};
};

// Units of one order line that arrived now; lines that received nothing are left out.
struct LineaRecibida
{
    QString idDetalleCompra;
    qint64 cantidadRecibidaAhora = 0;
};

// The writes return the record as the server answered it; an answer that does not decode throws
// ErrorDecodificacion, which the write sites read as done (ResultadoEscritura).
class ComprasService
{
public:
    QCoro::Task<QList<Compra>> listarCompras(QString idEmpresa, qint64 limit = 50,
                                             std::optional<QString> estado = {});
    // The purchase counts as received at once. diasCredito is sent even without a payable.
    QCoro::Task<Compra> registrarCompra(QString idEmpresa, std::optional<QString> idProveedor,
                                        std::optional<QString> referencia,
                                        std::optional<QString> observaciones, bool generarCxp,
                                        qint64 diasCredito, QList<LineaCompraNueva> detalles);
    QCoro::Task<Compra> crearOrden(QString idEmpresa, QString idProveedor,
                                   std::optional<QString> referencia,
                                   QList<LineaCompraNueva> detalles);
    QCoro::Task<Compra> recibirOrden(QString idCompra, QList<LineaRecibida> detalles);
    QCoro::Task<Compra> cancelarOrden(QString idCompra);
};

} // namespace tvx
