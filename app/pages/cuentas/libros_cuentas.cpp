// The two ledgers the accounts page is made for: what each one's traits name and the words
// and figures in which they differ.
#include "core/models/cliente.h"
#include "core/models/proveedor.h"
#include "core/services/cliente_service.h"
#include "core/services/cuentas_service.h"
#include "core/services/proveedor_service.h"
#include "core/utils/formato.h"
#include "pages/cuentas/importacion_saldos.h"
#include "pages/cuentas/pagina_cuentas_impl.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The texts of the ledger "Cuentas por <verbo>" ("Nueva <sigla>"), whose accounts belong to a
// `parte` and whose payments are each a `pago`; the rest as they stand.
TextosCuentas textosLibro(const QString &verbo, const QString &sigla, const QString &parte,
                          const QString &pago, const QString &etiquetaNotas,
                          const QString &encabezadoPagos, const QString &tituloResumen)
{
    const QString porVerbo = u"por "_s + verbo.toLower();
    return {u"cuentasPor"_s + verbo,
            u"Cuentas por "_s + verbo,
            u"Nueva "_s + sigla,
            u"Sin cuentas "_s + porVerbo,
            u"Nueva cuenta "_s + porVerbo,
            parte,
            etiquetaNotas,
            u"Monto del "_s + pago,
            u"Registrar "_s + pago,
            encabezadoPagos,
            tituloResumen};
}

} // namespace

// Customers owe; what they pay are "abonos".
struct RasgosPaginaCxC
    : RasgosLibro<CxCService, &ClienteService::obtenerClientes, &Cliente::idCliente,
                  &CuentaCobrar::idCliente, &CuentaCobrar::idCuenta, ImportarSaldosCxCDialog>
{
    static TextosCuentas textos();

    static QString tituloPago(const CuentaCobrar &cuenta)
    {
        return PaginaCuentasBase::tituloAbono(cuenta.concepto);
    }

    static QList<FiguraResumen> figuras(const ResumenCxC &r)
    {
        return {{u"Cartera"_s, formatearMoneda(r.carteraTotal), colores::exito},
                {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
                {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
                {u"Cobrado este mes"_s, formatearMoneda(r.cobradoMes), colores::informacion}};
    }
};

// The company owes its suppliers; an account a purchase opened names it on its card.
struct RasgosPaginaCxP
    : RasgosLibro<CxPService, &ProveedorService::obtenerProveedores, &Proveedor::idProveedor,
                  &CuentaPagar::idProveedor, &CuentaPagar::idCuentaPagar, ImportarSaldosCxPDialog>
{
    static TextosCuentas textos();

    static QString tituloPago(const CuentaPagar &) { return u"Registrar pago al proveedor"_s; }

    // "Compra: <first 8 characters of the purchase id>…".
    static std::optional<QString> lineaExtra(const CuentaPagar &cuenta)
    {
        if (!cuenta.idCompra)
            return std::nullopt;
        return u"Compra: "_s + cuenta.idCompra->left(8) + u"…"_s;
    }

    static QList<FiguraResumen> figuras(const ResumenCxP &r)
    {
        return {{u"Pasivo total"_s, formatearMoneda(r.pasivoTotal), colores::naranja},
                {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
                {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
                {u"Pagado este mes"_s, formatearMoneda(r.pagadoMes), colores::exito}};
    }
};

// The words of each ledger, side by side.
TextosCuentas RasgosPaginaCxC::textos()
{
    return textosLibro(u"Cobrar"_s, u"CxC"_s, u"Cliente"_s, u"abono"_s, u"Notas (opcional)"_s,
                       u"Historial de abonos:"_s, u"Cartera total"_s);
}

TextosCuentas RasgosPaginaCxP::textos()
{
    return textosLibro(u"Pagar"_s, u"CxP"_s, u"Proveedor"_s, u"pago"_s, u"Notas"_s,
                       u"Pagos realizados:"_s, u"Resumen de pasivos"_s);
}

template class PaginaCuentas<RasgosPaginaCxC>;
template class PaginaCuentas<RasgosPaginaCxP>;

} // namespace tvx
