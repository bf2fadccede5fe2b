// Requests of the returns resource: register the return of some units of a sale, and list the
// company's returns. The server owns every rule of a return; this only carries what was chosen.
#pragma once

#include "core/utils/json_fwd.h"
#include "pages/devoluciones/devolucion.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

// One sale line to return: the line's "id_detalle" and the units.
struct DetalleDevolucionPayload
{
    QString idDetalleVenta;
    qint64 cantidad = 0;

    Json toJson() const;
};

class DevolucionesService
{
public:
    // The registered return. An answer that cannot be read fails with ErrorDecodificacion,
    // although the server has registered the return by then.
    QCoro::Task<Devolucion> crear(QList<DetalleDevolucionPayload> detalles, QString idEmpresa,
                                  QString idVenta, QString metodoReembolso, QString motivo);
    // In the server's order; one unreadable return fails the whole list.
    QCoro::Task<QList<Devolucion>> listar(QString idEmpresa);
};

} // namespace tvx
