/*
 * Supplies the texts, the sample file and the service calls that make the shared import wizard
 * load products. Previewing and importing both go through ProductoService for the company given to
 * tipo(), and the service's summary is turned into the figures the wizard works with.
 */
#include "pages/productos/importar_productos.h"

#include "core/services/producto_service.h"

namespace tvx {

using namespace Qt::StringLiterals;

TipoImportacion ImportarProductosDialog::tipo(QString companyId, Destino destino)
{
    TipoImportacion tipo;
    tipo.titulo = u"Importar productos"_s;
    tipo.introduccion = u"Sube tu catálogo en CSV o Excel (.xlsx). Si un producto ya existe "
                        "(mismo código de barras, SKU o nombre), se actualiza en vez de "
                        "duplicarse."_s;
    tipo.tituloSubida = u"Importando productos"_s;
    tipo.textoSubida = u"Importando productos, puede tardar unos segundos con archivos "
                       "grandes..."_s;
    tipo.nombrePlantilla = u"plantilla_productos.csv"_s;
    tipo.tituloGuardarPlantilla = u"Guardar plantilla de productos"_s;
    // The first row holds the column names and the other two are examples. Cells go by position,
    // so a new column needs a value in all three rows; the second example shows an empty barcode.
    tipo.plantilla = {
        {u"nombre"_s, u"sku"_s, u"codigo_barras"_s, u"marca"_s, u"categoria"_s, u"precio_compra"_s,
         u"precio_venta"_s, u"stock_actual"_s},
        {u"Balata delantera"_s, u"BAL-001"_s, u"7501234567890"_s, u"Bosch"_s, u"Frenos"_s, u"180"_s,
         u"320"_s, u"15"_s},
        {u"Filtro de aceite"_s, u"FIL-002"_s, QString(), u"Fram"_s, u"Filtros"_s, u"65"_s, u"120"_s,
         u"30"_s},
    };
    tipo.textoCreados = u"%1 creados"_s;
    // The lambdas copy the company id because they run after tipo() has returned.
    tipo.previsualizar = [companyId](QByteArray bytes, QString nombre) {
        return ProductoService().previsualizarImportacionProductos(companyId, std::move(bytes),
                                                                   std::move(nombre));
    };
    tipo.importar = importarCon(
        destino,
        [companyId](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                    std::shared_ptr<Cancelacion> token) {
            return ProductoService().importarProductos(
                companyId, std::move(bytes), std::move(nombre), std::move(mapeo), std::move(token));
        },
        [](const ResumenImportacion &r) {
            // Filled by position: created, updated, rows with errors, then the errors themselves.
            return CifrasImportacion{r.productosCreados, r.productosActualizados, r.filasConError,
                                     r.errores};
        });
    return tipo;
}

} // namespace tvx
