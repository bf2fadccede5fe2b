// What a return or a cancellation gives back, worked out from the sale's own figures as the
// store works it out: each line is worth its share of the sale after the whole-sale discount,
// and a credit sale's refund first lowers what the customer still owes on it.
#pragma once

#include "core/models/venta_lookup.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tvx {

struct CuentaCobrar;

// What the returned units are worth (`monto`), split into what goes against the sale's open
// receivable (`aCuenta`) and what is paid back (`reembolso`).
struct DesgloseReembolso
{
    double monto = 0;
    double aCuenta = 0;
    double reembolso = 0;
};

// A whole-sale discount spread over lines of these subtotals, all in centavos: in proportion to
// the subtotals, whole centavos first and those left one each to the largest remainders (a
// later line first on a tie). Each share lies between 0 and its line's subtotal (a negative
// subtotal counts as 0) and the shares add up to the discount, clamped to the subtotals' sum.
QList<qint64> repartirDescuentoCentavos(const QList<qint64> &subtotales, qint64 descuento);

// Each line's net, in the order of `detalles`: its subtotal less its share of the discount
// (repartirDescuentoCentavos). A sale without "descuento_total" takes the difference between
// its lines and its total.
QList<double> netosPorLinea(const VentaLookup &venta);

// What the earlier returns of the sale gave back, priced the same way.
double montoYaDevuelto(const VentaLookup &venta);

// What returning `lineas` (line id, units) is worth. The returns of one line add up to its net
// exactly, whatever units each took, and all of them never to more than the sale took.
double montoDevolucion(const VentaLookup &venta, const QList<QPair<QString, qint64>> &lineas);

// Splits `monto` against the open balance of the sale's receivable (none: all is paid back).
DesgloseReembolso desglosar(double monto, std::optional<double> saldoAbierto);

// What a cancellation pays back: what the sale took net of its returns, less the open balance of
// its receivable, which is cancelled instead.
DesgloseReembolso desgloseCancelacion(const VentaLookup &venta, std::optional<double> saldoAbierto);

// How `reembolso` goes back, by method and amount: the ways the sale was paid, in order, and
// beyond them the way the account was paid (`cuenta`), else cash.
QList<QPair<QString, double>> reembolsoPorMetodo(const VentaLookup &venta,
                                                 const CuentaCobrar *cuenta, double reembolso);

// "en efectivo", or "(Efectivo $150.00, Tarjeta $50.00)" for several ways.
QString textoMetodos(const QList<QPair<QString, double>> &porMetodo);

} // namespace tvx
