// Requests of the company's product catalogue and of its spreadsheet import.
#pragma once

#include "core/models/importacion.h"
#include "core/models/producto.h"
#include "core/services/importacion_multipart.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tvx {

class Cancelacion;

// What a product's create and update both send. The service sends it as given: trimming and
// turning blanks into none is the editor's work.
struct DatosProducto
{
    QString nombre;
    std::optional<QString> sku;
    std::optional<QString> codigoBarras;
    std::optional<QString> numeroParteOem;
    std::optional<QString> marca;
    std::optional<QString> categoria;
    std::optional<QString> ubicacionPasillo;
    std::optional<QString> ubicacionAnaquel;
    std::optional<QString> ubicacionNivel;
    double precioCompra = 0;
    double precioVenta = 0;
    bool esKit = false;
    QList<CompatibilidadVehiculo> compatibilidades;
    QList<EquivalenciaProducto> equivalencias;
    QList<ComponenteKit> componentesKit;
    std::optional<QString> observaciones;
};

class ProductoService
{
public:
    // The path of the company's catalogue. The whole list is read once for every section that
    // wants it (cargarCatalogo); a caller may fold it as it reads instead
    // (obtenerResumenEnSegundoPlano).
    static QString rutaProductos(const QString &idEmpresa);
    QCoro::Task<void> crearProducto(QString idEmpresa, DatosProducto datos, qint64 stockActual);
    // Never carries a stock figure: stock changes only through sales, purchases and adjustments.
    QCoro::Task<void> actualizarProducto(QString idProducto, DatosProducto datos);
    QCoro::Task<void> eliminarProducto(QString idProducto);

    QCoro::Task<PrevisualizacionImportacion>
    previsualizarImportacionProductos(QString idEmpresa, QByteArray bytes, QString nombreArchivo);
    QCoro::Task<ResumenImportacion> importarProductos(QString idEmpresa, QByteArray bytes,
                                                      QString nombreArchivo, MapeoColumnas mapeo,
                                                      std::shared_ptr<Cancelacion> cancelacion);
};

} // namespace tvx
