#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"

#include "core/models/cliente.h"
#include "core/services/cliente_service.h"
#include "core/services/cuentas_service.h"
#include "core/utils/formato.h"
#include "pages/cuentas/pagina_cuentas_impl.h"
#include "pages/cuentas_por_cobrar/importar_saldos_cxc.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

TextosCuentas RasgosPaginaCxC::textos()
{
    return {u"Cuentas por Cobrar"_s,   u"Nueva CxC"_s,       u"Sin cuentas por cobrar"_s,
            u"Nueva cuenta por cobrar"_s, u"Cliente"_s,       u"Notas (opcional)"_s,
            u"Monto del abono"_s,      u"Registrar abono"_s, u"Historial de abonos:"_s,
            u"Cartera total"_s};
}

QCoro::Task<QList<Cliente>> RasgosPaginaCxC::obtenerPartes(ClienteService &servicio,
                                                           QString idEmpresa)
{
    return servicio.obtenerClientes(std::move(idEmpresa));
}

const QString &RasgosPaginaCxC::idParte(const Cliente &cliente)
{
    return cliente.idCliente;
}

const QString &RasgosPaginaCxC::idParteDe(const CuentaCobrar &cuenta)
{
    return cuenta.idCliente;
}

const QString &RasgosPaginaCxC::idCuenta(const CuentaCobrar &cuenta)
{
    return cuenta.idCuenta;
}

QString RasgosPaginaCxC::tituloPago(const CuentaCobrar &cuenta)
{
    return PaginaCuentasBase::tituloAbono(cuenta.concepto);
}

std::optional<QString> RasgosPaginaCxC::lineaExtra(const CuentaCobrar &)
{
    return std::nullopt;
}

QList<FiguraResumen> RasgosPaginaCxC::figuras(const ResumenCxC &r)
{
    return {{u"Cartera"_s, formatearMoneda(r.carteraTotal), colores::exito},
            {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
            {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
            {u"Cobrado este mes"_s, formatearMoneda(r.cobradoMes), colores::informacion}};
}

AsistenteImportacion *RasgosPaginaCxC::crearImportacion(const QString &companyId, QWidget *padre)
{
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return new ImportarSaldosCxCDialog(companyId, rutinas.seleccionar, rutinas.guardar, padre);
}

template class PaginaCuentas<RasgosPaginaCxC>;

CuentasPorCobrarPage::CuentasPorCobrarPage(QString companyId, QWidget *parent)
    : PaginaCuentas<RasgosPaginaCxC>(std::move(companyId), parent)
{
    setObjectName(u"cuentasPorCobrar"_s);
}

} // namespace tvx
