// Requests of the company's customers and of their spreadsheet import. Tax data is written
// through FacturacionService.
#pragma once

#include "core/models/cliente.h"
#include "core/models/datos_contacto.h"
#include "core/models/importacion.h"
#include "core/services/importacion_multipart.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tvx {

class Cancelacion;

// What a customer's create and update send; a level of none is the public price.
struct DatosCliente : DatosContacto
{
    std::optional<QString> idNivelPrecio;
};

class ClienteService
{
public:
    QCoro::Task<QList<Cliente>> obtenerClientes(QString idEmpresa);
    // informarDatos: whether the user told the customer how their data is used.
    QCoro::Task<void> crearCliente(QString idEmpresa, DatosCliente datos, bool informarDatos);
    // Without informarDatos the body leaves the consent out, so the stored record stays.
    QCoro::Task<void> actualizarCliente(QString idCliente, DatosCliente datos,
                                        std::optional<bool> informarDatos);
    QCoro::Task<void> eliminarCliente(QString idCliente);

    QCoro::Task<PrevisualizacionImportacion>
    previsualizarImportacionClientes(QString idEmpresa, QByteArray bytes, QString nombreArchivo);
    QCoro::Task<ResumenImportacionClientes>
    importarClientes(QString idEmpresa, QByteArray bytes, QString nombreArchivo,
                     MapeoColumnas mapeo, std::shared_ptr<Cancelacion> cancelacion);
};

} // namespace tvx
