/*
 * Sets up the shared balance-import dialog for suppliers. tipo() takes the common balance type,
 * gives it the payables texts and template, and sends both the preview and the import to
 * CxPService.
 */
#include "pages/cuentas_por_pagar/importar_saldos_cxp.h"

#include "core/services/cuentas_service.h"
#include "pages/cuentas/importacion_saldos.h"

namespace tvx {

using namespace Qt::StringLiterals;

TipoImportacion ImportarSaldosCxPDialog::tipo(QString companyId, Destino destino)
{
    TipoImportacion tipo = tipoImportacionSaldos(u"proveedor"_s, u"Proveedores"_s);
    tipo.nombrePlantilla = u"plantilla_saldos_cxp.csv"_s;
    tipo.tituloGuardarPlantilla = u"Guardar plantilla de saldos por pagar"_s;
    // Column names come first; the samples must keep that order of cells. One supplier is given by
    // name, the other by e-mail.
    tipo.plantilla = {
        {u"proveedor"_s, u"monto"_s, u"concepto"_s, u"dias_credito"_s, u"notas"_s},
        {u"Autopartes Ejemplo"_s, u"3000"_s, u"Saldo antes del sistema"_s, u"30"_s, QString()},
        {u"ventas@autopartesejemplo.mx"_s, u"1500"_s, QString(), u"15"_s,
         u"Pagar antes de fin de mes"_s},
    };
    tipo.previsualizar = [companyId](QByteArray bytes, QString nombre) {
        return CxPService().previsualizarImportacionSaldos(companyId, std::move(bytes),
                                                           std::move(nombre));
    };
    // The service call takes the file, the column mapping and the cancellation token; each is
    // moved on, since the lambda receives them by value and has no further use for them.
    tipo.importar = importarCon(
        destino,
        [companyId](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                    std::shared_ptr<Cancelacion> token) {
            return CxPService().importarSaldosIniciales(
                companyId, std::move(bytes), std::move(nombre), std::move(mapeo), std::move(token));
        },
        cifrasSaldos);
    return tipo;
}

} // namespace tvx
