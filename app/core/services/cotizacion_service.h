// Requests of the server's quotes and of the company's price levels.
#pragma once

#include "core/models/cotizacion.h"
#include "core/models/nivel_precio.h"
#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

class CotizacionService
{
public:
    QCoro::Task<QList<Cotizacion>> obtenerCotizaciones(QString idEmpresa,
                                                       std::optional<QString> estado = {});
    // detalles: the quote screen's list of {"id_producto", "cantidad"} objects, sent unchanged.
    QCoro::Task<Cotizacion> crearCotizacion(Json detalles, std::optional<QString> idCliente,
                                            QString idEmpresa, std::optional<QString> idNivel);
    QCoro::Task<Cotizacion> apartarCotizacion(QString idCotizacion);
    QCoro::Task<Cotizacion> reabrirCotizacion(QString idCotizacion);
    QCoro::Task<Cotizacion> cancelarCotizacion(QString idCotizacion);
    // items: {"id_detalle_cot", "cantidad"} objects; pagos: as in the sale payload.
    QCoro::Task<Cotizacion> convertirCotizacion(QString idCotizacion, Json items, Json pagos);
    QCoro::Task<QList<NivelPrecio>> obtenerNiveles(QString idEmpresa);

private:
    QCoro::Task<Cotizacion> _cambiarEstado(QString idCotizacion, QString accion);
};

} // namespace tvx
