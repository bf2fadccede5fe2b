#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"

#include "core/models/proveedor.h"
#include "core/services/cuentas_service.h"
#include "core/services/proveedor_service.h"
#include "core/utils/formato.h"
#include "pages/cuentas/pagina_cuentas_impl.h"
#include "pages/cuentas_por_pagar/importar_saldos_cxp.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

TextosCuentas RasgosPaginaCxP::textos()
{
    return {u"Cuentas por Pagar"_s,       u"Nueva CxP"_s,       u"Sin cuentas por pagar"_s,
            u"Nueva cuenta por pagar"_s,  u"Proveedor"_s,       u"Notas"_s,
            u"Monto del pago"_s,          u"Registrar pago"_s,  u"Pagos realizados:"_s,
            u"Resumen de pasivos"_s};
}

QCoro::Task<QList<Proveedor>> RasgosPaginaCxP::obtenerPartes(ProveedorService &servicio,
                                                             QString idEmpresa)
{
    return servicio.obtenerProveedores(std::move(idEmpresa));
}

const QString &RasgosPaginaCxP::idParte(const Proveedor &proveedor)
{
    return proveedor.idProveedor;
}

const QString &RasgosPaginaCxP::idParteDe(const CuentaPagar &cuenta)
{
    return cuenta.idProveedor;
}

const QString &RasgosPaginaCxP::idCuenta(const CuentaPagar &cuenta)
{
    return cuenta.idCuentaPagar;
}

QString RasgosPaginaCxP::tituloPago(const CuentaPagar &)
{
    return u"Registrar pago al proveedor"_s;
}

std::optional<QString> RasgosPaginaCxP::lineaExtra(const CuentaPagar &cuenta)
{
    if (!cuenta.idCompra)
        return std::nullopt;
    return u"Compra: "_s + cuenta.idCompra->left(8) + u"…"_s;
}

QList<FiguraResumen> RasgosPaginaCxP::figuras(const ResumenCxP &r)
{
    return {{u"Pasivo total"_s, formatearMoneda(r.pasivoTotal), colores::naranja},
            {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
            {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
            {u"Pagado este mes"_s, formatearMoneda(r.pagadoMes), colores::exito}};
}

AsistenteImportacion *RasgosPaginaCxP::crearImportacion(const QString &companyId, QWidget *padre)
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return new ImportarSaldosCxPDialog(companyId, rutinas.seleccionar, rutinas.guardar, padre);
}

template class PaginaCuentas<RasgosPaginaCxP>;

CuentasPorPagarPage::CuentasPorPagarPage(QString companyId, QWidget *parent)
    : PaginaCuentas<RasgosPaginaCxP>(std::move(companyId), parent)
{
    setObjectName(u"cuentasPorPagar"_s);
}

} // namespace tvx
