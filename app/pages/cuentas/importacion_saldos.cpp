// The one opening-balance import of the receivables and payables: the wizard's texts, the
// template, the requests through the ledger's accounts service and the figures of its summary.
#include "pages/cuentas/importacion_saldos.h"

#include "core/services/cuentas_service.h"

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// `Servicio` is the ledger's accounts service. `parte` is who owes or is owed, the template's
// first column ("cliente"); `sigla` names the template's file; `ejemplos` are the template's rows
// under its header.
template <class Servicio>
TipoImportacion tipoSaldos(QString companyId,
                           std::shared_ptr<std::optional<ResumenImportacionSaldos>> destino,
                           const QString &parte, const QString &sigla, QString introduccion,
                           QString tituloGuardarPlantilla, const QList<QStringList> &ejemplos)
{
    TipoImportacion tipo;
    tipo.titulo = u"Importar saldos iniciales"_s;
    tipo.introduccion = std::move(introduccion);
    tipo.tituloSubida = u"Importando saldos"_s;
    tipo.textoSubida = u"Importando saldos, puede tardar unos segundos con archivos grandes..."_s;
    // The balances create records only: no updated chip, and "creadas".
    tipo.conActualizados = false;
    tipo.textoCreados = u"%1 creadas"_s;
    tipo.nombrePlantilla = u"plantilla_saldos_%1.csv"_s.arg(sigla);
    tipo.tituloGuardarPlantilla = std::move(tituloGuardarPlantilla);
    tipo.plantilla = {{parte, u"monto"_s, u"concepto"_s, u"dias_credito"_s, u"notas"_s}};
    tipo.plantilla.append(ejemplos);
    tipo.previsualizar = [companyId](QByteArray bytes, QString nombre) {
        return Servicio().previsualizarImportacionSaldos(companyId, std::move(bytes),
                                                         std::move(nombre));
    };
    tipo.importar = importarCon(
        std::move(destino),
        [companyId](QByteArray bytes, QString nombre, MapeoColumnas mapeo,
                    std::shared_ptr<Cancelacion> token) {
            return Servicio().importarSaldosIniciales(
                companyId, std::move(bytes), std::move(nombre), std::move(mapeo), std::move(token));
        },
        [](const ResumenImportacionSaldos &r) {
            return CifrasImportacion{r.cuentasCreadas, 0, r.filasConError, r.errores};
        });
    return tipo;
}

} // namespace

TipoImportacion ImportarSaldosCxCDialog::tipo(QString companyId, Destino destino)
{
    return tipoSaldos<CxCService>(
        std::move(companyId), std::move(destino), u"cliente"_s, u"cxc"_s,
        u"El cliente debe existir ya en el sistema (impórtalo primero en Clientes si hace falta). "
        "Cada fila crea un cargo nuevo -- no vuelvas a subir el mismo archivo o duplicarás los "
        "saldos."_s,
        u"Guardar plantilla de saldos por cobrar"_s,
        {{u"Mecánica Ejemplo"_s, u"500"_s, u"Saldo antes del sistema"_s, u"15"_s, QString()},
         {u"contacto@mecanicaejemplo.mx"_s, u"1200"_s, QString(), u"30"_s, u"Paga los días 15"_s}});
}

TipoImportacion ImportarSaldosCxPDialog::tipo(QString companyId, Destino destino)
{
    return tipoSaldos<CxPService>(
        std::move(companyId), std::move(destino), u"proveedor"_s, u"cxp"_s,
        u"El proveedor debe existir ya en el sistema (impórtalo primero en Proveedores si hace "
        "falta). Cada fila crea un cargo nuevo -- no vuelvas a subir el mismo archivo o duplicarás "
        "los saldos."_s,
        u"Guardar plantilla de saldos por pagar"_s,
        {{u"Autopartes Ejemplo"_s, u"3000"_s, u"Saldo antes del sistema"_s, u"30"_s, QString()},
         {u"ventas@autopartesejemplo.mx"_s, u"1500"_s, QString(), u"15"_s,
          u"Pagar antes de fin de mes"_s}});
}

} // namespace tvx
