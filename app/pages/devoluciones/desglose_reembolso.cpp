/*
 * Prices returned units of a sale and splits the refund between the open receivable and the
 * payment methods. repartirDescuentoCentavos feeds netosPorLinea, whose nets price both the
 * earlier returns and a new one; desglosar or desgloseCancelacion then takes off the open balance,
 * and reembolsoPorMetodo shares out what is paid back. The functions keep no state between calls.
 * Shares are computed on whole centavos, and sums of doubles are rounded back to centavos.
 */
#include "pages/devoluciones/desglose_reembolso.h"

#include "core/models/datos_cuenta.h"
#include "pages/devoluciones/mensaje_devoluciones.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

qint64 aCentavos(double monto)
{
    return std::llround(monto * 100.0);
}

// a × b / c in whole centavos, halves up (a, b >= 0, c > 0): the server rounds the same way, so
// the dialog never differs from what it pays by a centavo.
qint64 proporcion(qint64 a, qint64 b, qint64 c)
{
    // Adding half the divisor before the integer division rounds halves up: 5 × 1 / 2 gives (10 +
    // 2) / 4 = 3.
    return (2 * a * b + c) / (2 * c);
}

// What the first `unidades` units of a line of `cantidad` units are worth of its `neto`.
double parteDe(double neto, qint64 unidades, qint64 cantidad)
{
    // proporcion divides by the quantity, so a line without units is worth nothing.
    if (cantidad <= 0)
        return 0;
    // The clamps keep proporcion's arguments non-negative, and asking for more units than the line
    // has yields its whole net.
    return double(proporcion(std::max<qint64>(0, aCentavos(neto)),
                             std::clamp<qint64>(unidades, 0, cantidad), cantidad)) /
           100.0;
}

void sumarA(QList<QPair<QString, double>> &filas, const QString &metodo, double monto)
{
    // A method keeps the position where it first appeared, which later decides the order in which
    // refunds use it up.
    for (auto &[existente, suma] : filas)
        if (existente == metodo) {
            suma = centavos(suma + monto);
            return;
        }
    filas.append({metodo, centavos(monto)});
}

} // namespace

// With subtotals 100, 100, 100 and a discount of 100, each line first gets 33 with remainder 100;
// the centavo left goes to the last line, giving 33, 33, 34.
QList<qint64> repartirDescuentoCentavos(const QList<qint64> &subtotales, qint64 descuento)
{
    qint64 suma = 0;
    for (const qint64 s : subtotales)
        suma += std::max<qint64>(0, s);
    // A negative discount becomes 0, so a total above the lines' sum never raises a line's net.
    const qint64 total = std::clamp<qint64>(descuento, 0, suma);
    QList<qint64> partes(subtotales.size(), 0);
    QList<qint64> restos(subtotales.size(), 0);
    qint64 repartido = 0;
    for (qsizetype i = 0; suma > 0 && i < subtotales.size(); ++i) {
        const qint64 s = std::max<qint64>(0, subtotales[i]);
        partes[i] = total * s / suma;
        restos[i] = total * s % suma;
        repartido += partes[i];
    }
    // Fewer centavos are left than lines with a remainder, so none goes to a line whose share
    // was already exact, and none takes a line past its subtotal.
    QList<qsizetype> orden;
    // Indices go in from last to first because the stable sort keeps that order among equal
    // remainders.
    for (qsizetype i = subtotales.size() - 1; i >= 0; --i)
        orden.append(i);
    std::stable_sort(orden.begin(), orden.end(),
                     [&](qsizetype a, qsizetype b) { return restos[a] > restos[b]; });
    for (qsizetype k = 0; k < orden.size() && repartido < total; ++k, ++repartido)
        ++partes[orden[k]];
    return partes;
}

QList<double> netosPorLinea(const VentaLookup &venta)
{
    QList<qint64> subtotales;
    qint64 subtotal = 0;
    for (const DetalleVentaLookup &linea : venta.detalles) {
        subtotales.append(std::max<qint64>(0, aCentavos(linea.subtotal)));
        subtotal += subtotales.last();
    }
    // Without a recorded discount, lines adding up to 100.00 and a total of 90.00 give 1000
    // centavos to spread.
    const qint64 descuento =
        aCentavos(venta.descuentoTotal.value_or(double(subtotal) / 100.0 - venta.total));
    const QList<qint64> partes = repartirDescuentoCentavos(subtotales, descuento);
    QList<double> netos;
    netos.reserve(subtotales.size());
    for (qsizetype i = 0; i < subtotales.size(); ++i)
        netos.append(double(subtotales[i] - partes[i]) / 100.0);
    return netos;
}

double montoYaDevuelto(const VentaLookup &venta)
{
    const QList<double> netos = netosPorLinea(venta);
    double devuelto = 0;
    for (qsizetype i = 0; i < venta.detalles.size(); ++i) {
        const DetalleVentaLookup &linea = venta.detalles[i];
        devuelto += parteDe(netos[i], linea.cantidadDevuelta, linea.cantidad);
    }
    return centavos(devuelto);
}

double montoDevolucion(const VentaLookup &venta, const QList<QPair<QString, qint64>> &lineas)
{
    const QList<double> netos = netosPorLinea(venta);
    double monto = 0;
    for (const auto &[id, cantidad] : lineas)
        for (qsizetype i = 0; i < venta.detalles.size(); ++i) {
            const DetalleVentaLookup &linea = venta.detalles[i];
            if (linea.idDetalle != id)
                continue;
            // The units up to the last one returned, less those before: a line's returns add up
            // to its net, however they were split.
            const qint64 antes = std::clamp<qint64>(linea.cantidadDevuelta, 0, linea.cantidad);
            // A net of 10.00 over 3 units is worth 3.33, 6.67 and 10.00 cumulatively, so units
            // returned one at a time give 3.33, 3.34 and 3.33.
            monto += parteDe(netos[i], antes + cantidad, linea.cantidad) -
                     parteDe(netos[i], antes, linea.cantidad);
            break;
        }
    // Caps the result at what the sale still holds: with a total of 90.00 and 60.00 already
    // returned, at most 30.00 comes out.
    const double queda = std::max(0.0, centavos(venta.total - montoYaDevuelto(venta)));
    return std::clamp(centavos(monto), 0.0, queda);
}

DesgloseReembolso desglosar(double monto, std::optional<double> saldoAbierto)
{
    DesgloseReembolso d;
    d.monto = centavos(monto);
    // `monto` must not be negative, since std::clamp needs ordered bounds. For 80.00, an open
    // balance of 50.00 leaves 30.00 to pay back, and one of 200.00 leaves nothing.
    d.aCuenta = std::clamp(centavos(saldoAbierto.value_or(0)), 0.0, d.monto);
    d.reembolso = centavos(d.monto - d.aCuenta);
    return d;
}

DesgloseReembolso desgloseCancelacion(const VentaLookup &venta, std::optional<double> saldoAbierto)
{
    DesgloseReembolso d;
    d.monto = std::max(0.0, centavos(venta.total - montoYaDevuelto(venta)));
    // Unlike in desglosar, the balance is not capped at `monto`, as the whole receivable is
    // cancelled; `reembolso` therefore needs its own floor at 0.
    d.aCuenta = std::max(0.0, centavos(saldoAbierto.value_or(0)));
    d.reembolso = std::max(0.0, centavos(d.monto - d.aCuenta));
    return d;
}

QList<QPair<QString, double>> reembolsoPorMetodo(const VentaLookup &venta,
                                                 const CuentaCobrar *cuenta, double reembolso)
{
    QList<QPair<QString, double>> tomado;
    for (const PagoVentaLookup &pago : venta.pagos)
        if (pago.monto > 0)
            sumarA(tomado, pago.metodoPago, pago.monto);
    // Without a receivable, the earlier returns were paid back the same ways, first ones first.
    if (!cuenta) {
        // Paid 50.00 in cash and then 50.00 by card, with 70.00 already returned: cash drops to 0
        // and the card keeps 30.00.
        double previo = montoYaDevuelto(venta);
        for (auto &[metodo, monto] : tomado) {
            const double parte = std::min(monto, previo);
            monto = centavos(monto - parte);
            previo = centavos(previo - parte);
        }
    }
    QList<QPair<QString, double>> filas;
    double queda = centavos(reembolso);
    for (const auto &[metodo, monto] : std::as_const(tomado)) {
        // Methods already used up give a share of 0 and get no row.
        const double parte = std::min(monto, queda);
        if (parte > 0)
            sumarA(filas, metodo, parte);
        queda = centavos(queda - parte);
    }
    // Reached when the sale's own payments do not cover the refund, for example when part of it
    // was paid later through the account.
    if (queda > 0)
        sumarA(filas,
               cuenta && !cuenta->pagos.isEmpty() ? cuenta->pagos.first().metodoPago
                                                  : u"efectivo"_s,
               queda);
    return filas;
}

QString textoMetodos(const QList<QPair<QString, double>> &porMetodo)
{
    if (porMetodo.isEmpty())
        return {};
    if (porMetodo.size() == 1)
        return u"en %1"_s.arg(etiquetaMetodoReembolso(porMetodo.first().first).toLower());
    // Amounts are shown only when several methods share the refund.
    QStringList partes;
    for (const auto &[metodo, monto] : porMetodo)
        partes.append(etiquetaMetodoReembolso(metodo) + u' ' + fmtDevoluciones(monto));
    return u'(' + partes.join(u", "_s) + u')';
}

} // namespace tvx
