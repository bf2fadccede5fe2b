/*
 * Describes the customer-debt ledger to the shared accounts page. Free functions wrap the accounts
 * and customer services, turning their models into the page's neutral rows, parties and figures,
 * and `libroPorCobrar` gathers them with the Spanish texts into one `LibroCuentas` that the
 * constructor passes to the base. The requests share no state: each builds its own service, and a
 * failure passes through as an exception for the caller to handle.
 */
#include "pages/cuentas_por_cobrar/cuentas_por_cobrar_page.h"

#include "core/models/cliente.h"
#include "core/services/cliente_service.h"
#include "core/services/cuentas_service.h"
#include "core/utils/formato.h"
#include "pages/cuentas/importacion_saldos.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Parameters are taken by value because a coroutine outlives the call that starts it: a reference
// could dangle once the request suspends.
QCoro::Task<QList<CuentaEnLibro>> cuentasPorCobrar(QString idEmpresa, bool soloPendientes)
{
    // Lives in the coroutine's frame, so it stays valid until the awaited request ends.
    CxCService servicio;
    const QList<CuentaCobrar> cuentas =
        co_await servicio.listarCuentas(std::move(idEmpresa), soloPendientes);
    QList<CuentaEnLibro> filas;
    filas.reserve(cuentas.size());
    for (const CuentaCobrar &c : cuentas) {
        CuentaEnLibro fila;
        // Assigns only the `DatosCuenta` part, in one go. The members `CuentaEnLibro` adds must be
        // set one by one below; `lineaExtra` is left empty, so these cards get no extra line.
        static_cast<DatosCuenta &>(fila) = c;
        fila.id = c.idCuenta;
        fila.idParte = c.idCliente;
        for (const PagoCxC &pago : c.pagos)
            fila.pagos.append(pago);
        fila.tituloPago = PaginaCuentas::tituloAbono(c.concepto);
        filas.append(std::move(fila));
    }
    co_return filas;
}

QCoro::Task<QList<ParteLibro>> clientesDelLibro(QString idEmpresa)
{
    ClienteService servicio;
    const QList<Cliente> clientes = co_await servicio.obtenerClientes(std::move(idEmpresa));
    QList<ParteLibro> partes;
    partes.reserve(clientes.size());
    for (const Cliente &c : clientes)
        partes.append({c.idCliente, c.nombre});
    co_return partes;
}

QCoro::Task<QList<FiguraResumen>> figurasPorCobrar(QString idEmpresa)
{
    CxCService servicio;
    const ResumenCxC r = co_await servicio.obtenerResumen(std::move(idEmpresa));
    // `FiguraResumen` holds plain text, so amounts and counts are formatted here, each with its
    // own formatter.
    co_return QList<FiguraResumen>{
        {u"Cartera"_s, formatearMoneda(r.carteraTotal), colores::exito},
        {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
        {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
        {u"Cobrado este mes"_s, formatearMoneda(r.cobradoMes), colores::informacion}};
}

QCoro::Task<> crearCuentaPorCobrar(QString idEmpresa, QString idCliente, QString concepto,
                                   double monto, qint64 dias, std::optional<QString> notas)
{
    CxCService servicio;
    // Nothing is returned: ending without an exception is how the caller learns that the write was
    // done.
    co_await servicio.crearCuenta(std::move(idEmpresa), std::move(idCliente), std::move(concepto),
                                  monto, dias, std::move(notas));
}

QCoro::Task<> registrarAbono(QString idCuenta, QString idUsuario, QString metodo,
                             std::optional<QString> referencia, double monto)
{
    CxCService servicio;
    co_await servicio.registrarPagoCuenta(std::move(idCuenta), std::move(idUsuario),
                                          std::move(metodo), std::move(referencia), monto);
}

AsistenteImportacion *importacionPorCobrar(QString idEmpresa, QWidget *padre)
{
    // Read at each opening rather than stored in the ledger, so a dialog gets the routines current
    // at that moment.
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return new ImportarSaldosCxCDialog(std::move(idEmpresa), rutinas.seleccionar, rutinas.guardar,
                                       padre);
}

// Customers owe; what they pay are "abonos".
LibroCuentas libroPorCobrar()
{
    // Every request must be assigned below: calling an empty `std::function` throws
    // `std::bad_function_call`, and a forgotten one still compiles.
    LibroCuentas libro;
    libro.nombreObjeto = u"cuentasPorCobrar"_s;
    libro.titulo = u"Cuentas por Cobrar"_s;
    libro.botonNueva = u"Nueva CxC"_s;
    libro.vacio = u"Sin cuentas por cobrar"_s;
    libro.tituloNueva = u"Nueva cuenta por cobrar"_s;
    libro.etiquetaParte = u"Cliente"_s;
    libro.etiquetaNotas = u"Notas (opcional)"_s;
    libro.etiquetaMonto = u"Monto del abono"_s;
    libro.botonPago = u"Registrar abono"_s;
    libro.encabezadoPagos = u"Historial de abonos:"_s;
    libro.tituloResumen = u"Cartera total"_s;
    libro.listarCuentas = cuentasPorCobrar;
    libro.listarPartes = clientesDelLibro;
    libro.obtenerFiguras = figurasPorCobrar;
    libro.crearCuenta = crearCuentaPorCobrar;
    libro.registrarPago = registrarAbono;
    libro.crearImportacion = importacionPorCobrar;
    return libro;
}

} // namespace

CuentasPorCobrarPage::CuentasPorCobrarPage(QString companyId, QWidget *padre)
    : PaginaCuentas(std::move(companyId), libroPorCobrar(), padre)
{}

} // namespace tvx
