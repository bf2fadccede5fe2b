// The demo store's books, shared by its routes: a sale as the drawer, the reports and the invoice
// see it once its returns are taken off, the movement every change of stock leaves behind, and
// the account a credit sale or purchase opens.
#pragma once

#include "contexto_demo.h"

#include <QDateTime>
#include <QMap>

#include <optional>

namespace tvx::demo {

double centavosDemo(double monto);

// What the product costs the store ("precio_compra"); 0 when it has none, which the reports
// count as a line without cost.
double costoDeProducto(const Json &datosProducto);

// Units of a sale line still with the customer.
qint64 unidadesNetas(const Json &linea);
// The line's subtotal for those units.
double subtotalNeto(const Json &linea);
// What the sale's returns gave back, priced as a return prices them.
double montoDevuelto(const Json &venta);
// The sale's total less its returns.
double totalNeto(const Json &venta);

// The row of the breakdowns by payment method for what a credit sale left owed.
inline constexpr QStringView kMetodoCredito = u"Crédito";

// One return of a sale as the books see it: what went back to the customer by `metodo`, and what
// was taken off the sale's open receivable instead.
struct Reembolso
{
    QString metodo;
    double reembolsado = 0;
    double aCuenta = 0;
};
QList<Reembolso> reembolsosDeVenta(ContextoDemo &ctx, const QString &idVenta);

// What a sale brought in by payment method once its returns are taken off, in the order it was
// paid: its payments, and "Crédito" for what it left owed. The rows add up to `totalNeto`.
QList<QPair<QString, double>> ingresosPorMetodo(const Json &venta,
                                                const QList<Reembolso> &reembolsos);

// Cash that should be in the drawer from [desde, hasta): the cash the sales of that span took
// (cancelled ones too, which give theirs back when cancelled), less the cash refunds of returns
// and cancellations made then, plus the cash received on accounts then (`abonos`, counted apart).
struct Caja
{
    double efectivo = 0;
    double abonos = 0;
    qint64 cuantosAbonos = 0;
};
Caja cajaEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
               const QDateTime &hasta);

// The receivable a credit sale opened, if it is still open: its id and what is owed on it.
std::optional<QPair<QString, double>> cuentaAbiertaDeVenta(ContextoDemo &ctx, const Json &venta);

// One line of the movement log: `cantidad` carries its sign (a sale is negative), `referencia`
// names the document by its folio.
struct Movimiento
{
    QString idEmpresa;
    QString idProducto;
    QString idUsuario;
    QString nombreUsuario;
    QString tipo; // "entrada", "salida" or "ajuste"
    qint64 cantidad = 0;
    QString referencia;
    QString observaciones;
    QString fecha; // now when empty
};
void registrarMovimiento(ContextoDemo &ctx, const Movimiento &movimiento);

// Opens a receivable ("cxc", `parte` a customer) or a payable ("cxp", a supplier) that came from
// the sale or purchase `origen`; its id.
QString abrirCuenta(ContextoDemo &ctx, const QString &ledger, const QString &idEmpresa,
                    const QString &parte, const QString &origen, const QString &concepto,
                    double monto, qint64 diasCredito);

} // namespace tvx::demo
