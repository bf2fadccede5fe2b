// The demo store's books, shared by its routes: a sale as the drawer, the reports and the invoice
// see it once its returns are taken off, the movement every change of stock leaves behind, and
// the account a credit sale or purchase opens.
#pragma once

#include "contexto_demo.h"

#include <QDateTime>
#include <QMap>

namespace tvx::demo {

double centavosDemo(double monto);

// Units of a sale line still with the customer.
qint64 unidadesNetas(const Json &linea);
// The line's subtotal for those units.
double subtotalNeto(const Json &linea);
// What the sale's returns gave back, priced as a return prices them.
double montoDevuelto(const Json &venta);
// The sale's total less its returns.
double totalNeto(const Json &venta);

// Refunds of returns made in [desde, hasta), by refund method.
QMap<QString, double> reembolsosEntre(ContextoDemo &ctx, const QString &idEmpresa,
                                      const QDateTime &desde, const QDateTime &hasta);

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
