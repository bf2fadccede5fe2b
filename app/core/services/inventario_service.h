// Requests of the company's stock: alerts, dead stock, the movement log and manual adjustments.
// Stock figures are the server's; nothing is cached, sorted or paged here.
#pragma once

#include "core/models/movimiento_inventario.h"
#include "core/models/producto_sin_movimiento.h"
#include "core/models/resultado_alertas.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

class InventarioService
{
public:
    // refrescar asks the server to recount the alerts before answering.
    QCoro::Task<ResultadoAlertas> obtenerAlertasStock(QString idEmpresa, bool refrescar = false);
    QCoro::Task<QList<ProductoSinMovimiento>> obtenerInventarioMuerto(QString idEmpresa,
                                                                      qint64 dias);
    // tipo: "entrada", "salida" or "ajuste"; none for all.
    QCoro::Task<QList<MovimientoInventario>>
    obtenerMovimientos(QString idEmpresa, qint64 dias, std::optional<QString> idProducto = {},
                       std::optional<QString> tipo = {});
    // nuevoStock is the counted stock, not a difference. The movement the server recorded.
    QCoro::Task<MovimientoInventario> registrarAjuste(QString idEmpresa, QString idProducto,
                                                      QString motivo, qint64 nuevoStock);
};

} // namespace tvx
