// The demo store's books, shared by its routes. Every sale, return and cancellation is an entry
// of the day it happened: a sale counts at what it took (its lines net of the whole-sale
// discount), a return or cancellation takes off, on its own day, what it gave back. The cash
// cut, the profit report, the dashboard and the best sellers all add up the same entries, so a
// closed day never changes afterwards. Also: the movement every change of stock leaves behind,
// and the account a credit sale or purchase opens.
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
// What each line of the sale still holds: its net amount (after its share of the whole-sale
// discount) less what its returns took.
QList<double> importesRestantes(const Json &venta);
// The sale's total less its returns: what it still holds.
double totalNeto(const Json &venta);
// What the sale's returns gave back, as recorded.
double devueltoDeVenta(ContextoDemo &ctx, const QString &idVenta);

// The row of the breakdowns by payment method for what a credit sale left owed.
inline constexpr QStringView kMetodoCredito = u"Crédito";
// The row for what went back without money changing hands: returns taken off a receivable or
// given as store credit, and the open balance a cancellation cancels.
inline constexpr QStringView kNotasDeCredito = u"Notas de crédito";
// The row of money paid back by a method ("Reembolsos en efectivo").
QString filaDeReembolso(const QString &metodo);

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
// paid: its payments, and "Crédito" for what it left owed. For spreading a cancellation's refund
// over the ways the sale was paid.
QList<QPair<QString, double>> ingresosPorMetodo(const Json &venta,
                                                const QList<Reembolso> &reembolsos);

// One row of a breakdown by method: its label, the kind of movement the client counts it as
// ("venta", "reembolso" or "nota_credito") and its amount, negative for what went back.
struct FilaLibro
{
    QString metodo;
    QString tipo;
    double monto = 0;
};

// One product's part in an entry: units and income, negative for what came back.
struct ProductoLibro
{
    QString idProducto;
    QString nombre;
    qint64 unidades = 0;
    double importe = 0;
};

// What one sale, return or cancellation did to the books, on the instant it happened.
struct Asiento
{
    enum class Tipo { venta, devolucion, cancelacion };
    Tipo tipo = Tipo::venta;
    QDateTime fecha; // UTC
    QString idVenta;
    double importe = 0;         // income: what the sale took, less what went back
    double importeConCosto = 0; // the part of `importe` from lines with a cost
    double costo = 0;           // the cost of those units, with the same sign
    qint64 lineasSinCosto = 0;  // sale lines without a cost (sales only)
    double efectivo = 0;        // cash into (+) or out of (−) the drawer
    QList<FilaLibro> filas;     // add up to `importe`
    QList<ProductoLibro> productos;
    Json venta; // the sale, for the entries of a sale
};
// The entries of [desde, hasta), oldest first.
QList<Asiento> asientosEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
                             const QDateTime &hasta);

// Cash received on receivables in [desde, hasta): it goes into the drawer but is no income.
struct Abonos
{
    double efectivo = 0;
    qint64 cuantos = 0;
};
Abonos abonosEnEfectivoEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
                             const QDateTime &hasta);

// Adds an entry's rows to a breakdown: the sales' rows first, then what went back, each row in
// the order it first appears, with the number of entries behind it.
struct Desglose
{
    struct Fila
    {
        FilaLibro fila;
        qint64 cantidad = 0;
    };
    QList<Fila> filas;
    void sumar(const Asiento &asiento);
    Json json() const;
};

// The best sellers of the entries, by product (never by name: names repeat), with the product's
// SKU: units and income net of what came back, most units first; products left with none are out.
Json masVendidos(ContextoDemo &ctx, const QList<Asiento> &asientos, qsizetype limite);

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

// What a credit note recorded on a receivable looks like among its payments.
inline constexpr QStringView kMetodoNotaCredito = u"nota_credito";

} // namespace tvx::demo
