/*
 * Supplies the payables side of the shared accounts page. libroPorPagar() gathers the texts and
 * six functions in one LibroCuentas, which the constructor hands to PaginaCuentas. The functions
 * that read call CxPService or ProveedorService and turn the answers into the neutral rows of the
 * book; those that write only pass their arguments on.
 */
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"

#include "core/models/proveedor.h"
#include "core/services/cuentas_service.h"
#include "core/services/proveedor_service.h"
#include "core/utils/formato.h"
#include "pages/cuentas/importacion_saldos.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// The id is taken by value: a coroutine keeps its own copy in its frame, whereas a reference could
// dangle once it is suspended.
QCoro::Task<QList<CuentaEnLibro>> cuentasPorPagar(QString idEmpresa, bool soloPendientes)
{
    // A named local lives in the coroutine's frame, so the service is still there when the answer
    // arrives.
    CxPService servicio;
    const QList<CuentaPagar> cuentas =
        co_await servicio.listarCuentas(std::move(idEmpresa), soloPendientes);
    QList<CuentaEnLibro> filas;
    filas.reserve(cuentas.size());
    for (const CuentaPagar &c : cuentas) {
        CuentaEnLibro fila;
        // Only the DatosCuenta part of the row is assigned here. The account and supplier ids have
        // other names in the row, so they are set by hand below.
        static_cast<DatosCuenta &>(fila) = c;
        fila.id = c.idCuentaPagar;
        fila.idParte = c.idProveedor;
        for (const PagoCxP &pago : c.pagos)
            fila.pagos.append(pago);
        fila.tituloPago = u"Registrar pago al proveedor"_s;
        // An account a purchase opened names it: its id's first 8 characters.
        if (c.idCompra)
            fila.lineaExtra = u"Compra: %1…"_s.arg(c.idCompra->left(8));
        filas.append(std::move(fila));
    }
    co_return filas;
}

QCoro::Task<QList<ParteLibro>> proveedoresDelLibro(QString idEmpresa)
{
    ProveedorService servicio;
    const QList<Proveedor> proveedores = co_await servicio.obtenerProveedores(std::move(idEmpresa));
    QList<ParteLibro> partes;
    partes.reserve(proveedores.size());
    for (const Proveedor &p : proveedores)
        partes.append({p.idProveedor, p.nombre});
    co_return partes;
}

// One request feeds the four figures: two amounts, formatted as money, and two counts, formatted
// as whole numbers.
QCoro::Task<QList<FiguraResumen>> figurasPorPagar(QString idEmpresa)
{
    CxPService servicio;
    const ResumenCxP r = co_await servicio.obtenerResumen(std::move(idEmpresa));
    co_return QList<FiguraResumen>{
        {u"Pasivo total"_s, formatearMoneda(r.pasivoTotal), colores::naranja},
        {u"Vencidas"_s, formatearEntero(r.vencidas), colores::error},
        {u"Próx. 7 días"_s, formatearEntero(r.porVencer7dias), colores::aviso},
        {u"Pagado este mes"_s, formatearMoneda(r.pagadoMes), colores::exito}};
}

QCoro::Task<> crearCuentaPorPagar(QString idEmpresa, QString idProveedor, QString concepto,
                                  double monto, qint64 dias, std::optional<QString> notas)
{
    CxPService servicio;
    co_await servicio.crearCuenta(std::move(idEmpresa), std::move(idProveedor), std::move(concepto),
                                  monto, dias, std::move(notas));
}

QCoro::Task<> registrarPagoAProveedor(QString idCuenta, QString idUsuario, QString metodo,
                                      std::optional<QString> referencia, double monto)
{
    CxPService servicio;
    co_await servicio.registrarPagoCuenta(std::move(idCuenta), std::move(idUsuario),
                                          std::move(metodo), std::move(referencia), monto);
}

AsistenteImportacion *importacionPorPagar(QString idEmpresa, QWidget *padre)
{
    // The file routines are read each time a dialog is made, not once when the book is built, so a
    // change to them reaches the next dialog.
    const RutinasArchivo rutinas = RutinasArchivo::actuales();
    return new ImportarSaldosCxPDialog(std::move(idEmpresa), rutinas.seleccionar, rutinas.guardar,
                                       padre);
}

// The company owes its suppliers.
LibroCuentas libroPorPagar()
{
    LibroCuentas libro;
    libro.nombreObjeto = u"cuentasPorPagar"_s;
    libro.titulo = u"Cuentas por Pagar"_s;
    libro.botonNueva = u"Nueva CxP"_s;
    libro.vacio = u"Sin cuentas por pagar"_s;
    libro.tituloNueva = u"Nueva cuenta por pagar"_s;
    libro.etiquetaParte = u"Proveedor"_s;
    libro.etiquetaNotas = u"Notas"_s;
    libro.etiquetaMonto = u"Monto del pago"_s;
    libro.botonPago = u"Registrar pago"_s;
    libro.encabezadoPagos = u"Pagos realizados:"_s;
    libro.tituloResumen = u"Resumen de pasivos"_s;
    // From here on the book receives functions, not data: nothing is requested while it is being
    // built. Each one gets the company or account id as an argument, so the book itself is tied to
    // no company.
    libro.listarCuentas = cuentasPorPagar;
    libro.listarPartes = proveedoresDelLibro;
    libro.obtenerFiguras = figurasPorPagar;
    libro.crearCuenta = crearCuentaPorPagar;
    libro.registrarPago = registrarPagoAProveedor;
    libro.crearImportacion = importacionPorPagar;
    return libro;
}

} // namespace

CuentasPorPagarPage::CuentasPorPagarPage(QString companyId, QWidget *padre)
    : PaginaCuentas(std::move(companyId), libroPorPagar(), padre)
{}

} // namespace tvx
