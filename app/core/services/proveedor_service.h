// Requests of the company's suppliers.
#pragma once

#include "core/models/proveedor.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// What a supplier's create and update send; every optional text without a value goes as null.
struct DatosProveedor
{
    QString nombre;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado;
    std::optional<QString> codigoPostal;
};

class ProveedorService
{
public:
    QCoro::Task<QList<Proveedor>> obtenerProveedores(QString idEmpresa);
    QCoro::Task<void> crearProveedor(QString idEmpresa, DatosProveedor datos);
    QCoro::Task<void> actualizarProveedor(QString idProveedor, DatosProveedor datos);
    QCoro::Task<void> eliminarProveedor(QString idProveedor);
};

} // namespace tvx
