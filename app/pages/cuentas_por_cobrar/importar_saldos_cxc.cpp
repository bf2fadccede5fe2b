/*
 * Sets up the shared balance-import dialog for customers. tipo() starts from the common balance
 * type, then replaces its texts and template and adds two callbacks, one to preview the chosen
 * bytes and one to import them, both answered by CxCService.
 */
#include "pages/cuentas_por_cobrar/importar_saldos_cxc.h"

#include "core/services/cuentas_service.h"
#include "pages/cuentas/importacion_saldos.h"

namespace tvx {

using namespace Qt::StringLiterals;

TipoImportacion ImportarSaldosCxCDialog::tipo(QString companyId, Destino destino)
{
    TipoImportacion tipo = tipoImportacionSaldos(u"cliente"_s, u"Clientes"_s);
    tipo.nombrePlantilla = u"plantilla_saldos_cxc.csv"_s;
    tipo.tituloGuardarPlantilla = u"Guardar plantilla de saldos por cobrar"_s;
    // The first row holds the column names. The samples identify one customer by name and the
    // other by e-mail, and each leaves an optional-looking text blank.
    tipo.plantilla = {
        {u"cliente"_s, u"monto"_s, u"concepto"_s, u"dias_credito"_s, u"notas"_s},
        {u"Mecánica Ejemplo"_s, u"500"_s, u"Saldo antes del sistema"_s, u"15"_s, QString()},
        {u"contacto@mecanicaejemplo.mx"_s, u"1200"_s, QString(), u"30"_s, u"Paga los días 15"_s},
    };
    // The id is captured by copy because the callback outlives this call, inside the returned
    // value.
    tipo.previsualizar = [companyId](QByteArray bytes, QString nombre) {
        return CxCService().previsualizarImportacionSaldos(companyId, std::move(bytes),
                                                           std::move(nombre));
    };
    tipo.importar = importarCon(
        destino,
        [companyId](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                    std::shared_ptr<Cancelacion> token) {
            return CxCService().importarSaldosIniciales(
                companyId, std::move(bytes), std::move(nombre), std::move(mapeo), std::move(token));
        },
        cifrasSaldos);
    return tipo;
}

} // namespace tvx
