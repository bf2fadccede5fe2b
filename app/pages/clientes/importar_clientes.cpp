/*
 * Fills in the description of a customer import: the texts, the template and the two functions
 * that preview and run it. Nothing is sent while it is built; the requests start when those
 * functions are called with the chosen file's bytes and name.
 */
#include "pages/clientes/importar_clientes.h"

#include "core/services/cliente_service.h"

namespace tvx {

using namespace Qt::StringLiterals;

TipoImportacion ImportarClientesDialog::tipo(QString companyId, Destino destino)
{
    TipoImportacion tipo;
    tipo.titulo = u"Importar clientes"_s;
    tipo.introduccion = u"Sube tu lista de clientes en CSV o Excel (.xlsx). Si un cliente ya "
                        "existe (mismo email o nombre), se actualiza en vez de duplicarse."_s;
    tipo.tituloSubida = u"Importando clientes"_s;
    tipo.textoSubida = u"Importando clientes, puede tardar unos segundos con archivos "
                       "grandes..."_s;
    tipo.nombrePlantilla = u"plantilla_clientes.csv"_s;
    tipo.tituloGuardarPlantilla = u"Guardar plantilla de clientes"_s;
    // The first row holds the headings and the others are examples. Every row needs the same seven
    // cells in the same order, so the missing e-mail of the second example is an empty text and
    // not a skipped cell.
    tipo.plantilla = {
        {u"nombre"_s, u"telefono"_s, u"email"_s, u"direccion"_s, u"ciudad"_s, u"estado"_s,
         u"codigo_postal"_s},
        {u"Mecánica Ejemplo"_s, u"5512345678"_s, u"contacto@mecanicaejemplo.mx"_s,
         u"Av. Insurgentes 123"_s, u"CDMX"_s, u"CDMX"_s, u"03100"_s},
        {u"Cliente Ejemplo"_s, u"5598765432"_s, QString(), u"Calle 5 de Mayo 45"_s, u"Puebla"_s,
         u"Puebla"_s, u"72000"_s},
    };
    tipo.textoCreados = u"%1 creados"_s;
    // The company id is captured by value and copied on each call, so the function can run more
    // than once; only the file's own data is moved.
    tipo.previsualizar = [companyId](QByteArray bytes, QString nombre) {
        return ClienteService().previsualizarImportacionClientes(companyId, std::move(bytes),
                                                                 std::move(nombre));
    };
    tipo.importar = importarCon(
        destino,
        [companyId](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                    std::shared_ptr<Cancelacion> token) {
            return ClienteService().importarClientes(companyId, std::move(bytes), std::move(nombre),
                                                     std::move(mapeo), std::move(token));
        },
        [](const ResumenImportacionClientes &r) {
            // The values are matched by position: created, updated, failed rows, then the error
            // list.
            return CifrasImportacion{r.clientesCreados, r.clientesActualizados, r.filasConError,
                                     r.errores};
        });
    return tipo;
}

} // namespace tvx
