// Requests of the company's suppliers.
#pragma once

#include "core/models/datos_contacto.h"
#include "core/models/proveedor.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

// What a supplier's create and update send.
using DatosProveedor = DatosContacto;

class ProveedorService
{
public:
    QCoro::Task<QList<Proveedor>> obtenerProveedores(QString idEmpresa);
    QCoro::Task<void> crearProveedor(QString idEmpresa, DatosProveedor datos);
    QCoro::Task<void> actualizarProveedor(QString idProveedor, DatosProveedor datos);
    QCoro::Task<void> eliminarProveedor(QString idProveedor);
};

} // namespace tvx
