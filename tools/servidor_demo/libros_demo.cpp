/*
 * Turns stored sales, returns and cancellations into dated book entries, and sums those entries up
 * by payment method and by product. Amounts are positive when a sale is made and negative when
 * something goes back, so adding the entries of a period gives its net figures. asientosEntre
 * collects the entries that Desglose and masVendidos then take. Other functions work out what a
 * single sale still holds or is owed, and write stock movements and balance accounts. Sales and
 * returns are read from their stored JSON, where a missing or non-numeric amount counts as zero.
 */
#include "libros_demo.h"

#include "ventas_falsas.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

// Halves round away from zero on both sides: 0.125 gives 0.13 and -0.125 gives -0.13, so an amount
// and its reversal cancel out.
double centavosDemo(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// Zero stands for an unknown cost too: missing, not a number or negative.
double costoDeProducto(const Json &datos)
{
    const auto it = datos.find("precio_compra");
    return it != datos.end() && it->is_number() ? std::max(0.0, it->get<double>()) : 0.0;
}

// Units the customer kept: 5 sold with 2 returned give 3. A missing or unreadable quantity counts
// as 0, and the result never goes below 0.
qint64 unidadesNetas(const Json &linea)
{
    const qint64 vendidas = enteroDe(linea.value("cantidad", Json(0))).value_or(0);
    const qint64 devueltas = enteroDe(linea.value("cantidad_devuelta", Json(0))).value_or(0);
    return std::max<qint64>(0, vendidas - devueltas);
}

// One amount per sale line, in the order of "detalles", so callers can walk both lists with the
// same index. Each is the line's net amount less the refund worked out for all its returned units
// together.
QList<double> importesRestantes(const Json &venta)
{
    const QList<double> netos = test::importesNetos(venta);
    QList<double> restantes;
    restantes.reserve(netos.size());
    qsizetype i = 0;
    for (const Json &linea : venta.value("detalles", Json::array())) {
        const double neto = netos.value(i++);
        const qint64 vendidas = enteroDe(linea.value("cantidad", Json(0))).value_or(0);
        const qint64 devueltas = enteroDe(linea.value("cantidad_devuelta", Json(0))).value_or(0);
        restantes.append(
            centavosDemo(neto - test::montoDeDevolucion(neto, vendidas, 0, devueltas)));
    }
    return restantes;
}

double totalNeto(const Json &venta)
{
    double total = 0;
    for (const double importe : importesRestantes(venta))
        total += importe;
    // Adding rounded amounts can leave a binary residue, hence the second rounding.
    return std::max(0.0, centavosDemo(total));
}

// SUM over no rows is NULL, which COALESCE turns into 0 for a sale without returns.
double devueltoDeVenta(ContextoDemo &ctx, const QString &idVenta)
{
    QSqlQuery q = ctx.sql(u"SELECT COALESCE(SUM(json_extract(datos, '$.monto_total')), 0) FROM "
                          "devoluciones WHERE id_venta = ?"_s,
                          {idVenta});
    return q.next() ? centavosDemo(q.value(0).toDouble()) : 0.0;
}

namespace {

double numeroDe(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_number() ? it->get<double>() : 0.0;
}

QString textoDe(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_string() ? deStd(it->get<std::string>()) : QString();
}

// The line's cost per unit, if it has one.
std::optional<double> costoDeLinea(const Json &linea)
{
    const auto it = linea.find("costo_unitario");
    // A cost of zero or less counts as none: such a line is kept out of the cost figures instead
    // of looking like pure profit.
    if (it == linea.end() || !it->is_number() || it->get<double>() <= 0)
        return std::nullopt;
    return it->get<double>();
}

double pagadoEnMostrador(const Json &venta)
{
    double pagado = 0;
    for (const Json &pago : venta.value("pagos", Json::array()))
        pagado += numeroDe(pago, "monto");
    return centavosDemo(pagado);
}

// What the sale left owed: its credit, or whatever its payments did not cover.
double dejadoACredito(const Json &venta)
{
    // With a total of 100, payments of 60 and no "monto_a_credito", this gives 40. When the
    // payments cover the total and no credit is recorded, it gives 0.
    return std::max(numeroDe(venta, "monto_a_credito"),
                    centavosDemo(numeroDe(venta, "total") - pagadoEnMostrador(venta)));
}

// A sale cancelled before cancellations recorded their refunds left the books whole.
bool canceladaSinRegistro(const Json &venta)
{
    // asientosEntre leaves out both such a sale and its returns, so no refund shows up without its
    // sale.
    return venta.value("estado", std::string()) == "cancelada" &&
           !venta.contains("reembolso_cancelacion");
}

// Converted to UTC so that entries sort on one clock. Text that is not an ISO date gives an
// invalid QDateTime.
QDateTime instante(const QString &texto)
{
    return QDateTime::fromString(texto, Qt::ISODate).toUTC();
}

// Takes a positive amount and returns a negative row. A credit note moves no money, so it gets its
// own label and type: 25.50 in "efectivo" becomes "Reembolsos en efectivo", "reembolso", -25.50.
FilaLibro filaDeVuelta(const QString &metodo, double monto)
{
    const bool sinDinero = metodo == kMetodoNotaCredito;
    return {sinDinero ? kNotasDeCredito.toString() : filaDeReembolso(metodo),
            sinDinero ? u"nota_credito"_s : u"reembolso"_s, -centavosDemo(monto)};
}

// The sale as it was first made, with full quantities even if units came back later: returns and
// the cancellation have entries of their own, and subtracting them here would count them twice.
Asiento asientoDeVenta(const Json &venta)
{
    Asiento a;
    a.tipo = Asiento::Tipo::venta;
    a.fecha = instante(textoDe(venta, "fecha_venta"));
    a.idVenta = textoDe(venta, "id_venta");
    a.importe = numeroDe(venta, "total");
    const QList<double> netos = test::importesNetos(venta);
    qsizetype i = 0;
    for (const Json &linea : venta.value("detalles", Json::array())) {
        const double neto = netos.value(i++);
        const qint64 cantidad = enteroDe(linea.value("cantidad", Json(0))).value_or(0);
        if (const auto costo = costoDeLinea(linea)) {
            // Only lines with a known cost add to both sums, so importeConCosto minus costo
            // compares like with like. The others are counted in lineasSinCosto.
            a.importeConCosto += neto;
            a.costo += *costo * double(cantidad);
        } else {
            ++a.lineasSinCosto;
        }
        a.productos.append(
            {textoDe(linea, "id_producto"), textoDe(linea, "nombre_producto"), cantidad, neto});
    }
    for (const Json &pago : venta.value("pagos", Json::array())) {
        const QString metodo = textoDe(pago, "metodo_pago");
        const double monto = numeroDe(pago, "monto");
        a.filas.append({metodo, u"venta"_s, monto});
        // "monto" is what the payment settled: the change handed back is already out.
        if (metodo == u"efectivo"_s)
            a.efectivo += monto;
    }
    // Below half a cent there is nothing to show. A sale of 100 with 60 paid in cash gets two
    // rows, 60 in "efectivo" and 40 on credit, and only the 60 goes into a.efectivo.
    if (const double credito = dejadoACredito(venta); credito > 0.005)
        a.filas.append({kMetodoCredito.toString(), u"venta"_s, credito});
    a.venta = venta;
    return a;
}

// Mirrors asientoDeVenta with negative amounts, dated by the return and not by the sale. Of a
// return of 80 with 30 in "monto_a_cuenta", 30 becomes a credit note row and 50 a refund row; only
// that 50 can leave the cash.
Asiento asientoDeDevolucion(const Json &devolucion, const Json &venta)
{
    Asiento a;
    a.tipo = Asiento::Tipo::devolucion;
    a.fecha = instante(textoDe(devolucion, "fecha"));
    a.idVenta = textoDe(venta, "id_venta");
    const double total = numeroDe(devolucion, "monto_total");
    const double aCuenta = numeroDe(devolucion, "monto_a_cuenta");
    const double reembolsado = centavosDemo(total - aCuenta);
    const QString metodo = textoDe(devolucion, "metodo_reembolso");
    a.importe = -total;
    for (const Json &detalle : devolucion.value("detalles", Json::array())) {
        const QString idLinea = textoDe(detalle, "id_detalle_venta");
        const qint64 cantidad = enteroDe(detalle.value("cantidad", Json(0))).value_or(0);
        const double monto = numeroDe(detalle, "monto");
        // The unit cost comes from the sale's own line, matched by id, so a return takes back the
        // same cost the sale entered. With no match or no cost, the units and the amount are still
        // reversed below.
        for (const Json &linea : venta.value("detalles", Json::array()))
            if (textoDe(linea, "id_detalle") == idLinea)
                if (const auto costo = costoDeLinea(linea)) {
                    a.importeConCosto -= monto;
                    a.costo -= *costo * double(cantidad);
                }
        a.productos.append({textoDe(detalle, "id_producto"), textoDe(detalle, "nombre_producto"),
                            -cantidad, -monto});
    }
    if (aCuenta > 0.005)
        a.filas.append(filaDeVuelta(kMetodoNotaCredito.toString(), aCuenta));
    if (reembolsado > 0.005) {
        a.filas.append(filaDeVuelta(metodo, reembolsado));
        if (metodo == u"efectivo"_s)
            a.efectivo -= reembolsado;
    }
    return a;
}

// Reverses only what earlier returns left in the sale; together with the entries for those returns
// it undoes the whole sale.
Asiento asientoDeCancelacion(const Json &venta)
{
    Asiento a;
    a.tipo = Asiento::Tipo::cancelacion;
    a.fecha = instante(textoDe(venta, "fecha_cancelacion"));
    a.idVenta = textoDe(venta, "id_venta");
    // What the sale still held when it was cancelled: no return follows a cancellation.
    const auto cancelado = venta.find("monto_cancelado");
    // The amount recorded at cancellation wins; without one it is worked out from the lines.
    const double monto = cancelado != venta.end() && cancelado->is_number()
                             ? cancelado->get<double>()
                             : totalNeto(venta);
    a.importe = -monto;
    const QList<double> restantes = importesRestantes(venta);
    qsizetype i = 0;
    for (const Json &linea : venta.value("detalles", Json::array())) {
        // The index moves on before the skip below, which keeps amounts and lines in step.
        const double resto = restantes.value(i++);
        const qint64 unidades = unidadesNetas(linea);
        // A line returned in full was already reversed by its returns.
        if (unidades <= 0)
            continue;
        if (const auto costo = costoDeLinea(linea)) {
            a.importeConCosto -= resto;
            a.costo -= *costo * double(unidades);
        }
        a.productos.append(
            {textoDe(linea, "id_producto"), textoDe(linea, "nombre_producto"), -unidades, -resto});
    }
    // Adds up the money handed back, by method. What this leaves of the cancelled amount becomes a
    // credit note row: of 100 cancelled with 60 refunded, 40.
    double devuelto = 0;
    const Json reembolso = venta.value("reembolso_cancelacion", Json::object());
    for (const auto &[metodo, valor] : reembolso.items()) {
        const double parte = valor.is_number() ? valor.get<double>() : 0.0;
        if (parte <= 0.005)
            continue;
        devuelto += parte;
        a.filas.append(filaDeVuelta(deStd(metodo), parte));
        if (metodo == "efectivo")
            a.efectivo -= parte;
    }
    // The open balance it cancelled went back without money.
    if (const double cancelada = centavosDemo(monto - devuelto); cancelada > 0.005)
        a.filas.append(filaDeVuelta(kMetodoNotaCredito.toString(), cancelada));
    return a;
}

} // namespace

QString filaDeReembolso(const QString &metodo)
{
    if (metodo == u"efectivo"_s)
        return u"Reembolsos en efectivo"_s;
    if (metodo == u"tarjeta"_s)
        return u"Reembolsos con tarjeta"_s;
    if (metodo == u"transferencia"_s)
        return u"Reembolsos por transferencia"_s;
    if (metodo == u"cheque"_s)
        return u"Reembolsos con cheque"_s;
    if (metodo == kMetodoNotaCredito)
        return kNotasDeCredito.toString();
    // A method without a label of its own still gets a separate row, under its raw name.
    return u"Reembolsos ("_s + metodo + u')';
}

// Oldest first, with rowid settling equal dates, because ingresosPorMetodo takes refunds off in
// the order given. Each total is split into the part settled on the account and the part paid
// back.
QList<Reembolso> reembolsosDeVenta(ContextoDemo &ctx, const QString &idVenta)
{
    QSqlQuery q = ctx.sql(
        u"SELECT datos FROM devoluciones WHERE id_venta = ? ORDER BY fecha, rowid"_s, {idVenta});
    QList<Reembolso> lista;
    while (q.next()) {
        const Json d = parsearJson(q.value(0).toString().toUtf8());
        const double total = numeroDe(d, "monto_total");
        const double aCuenta = numeroDe(d, "monto_a_cuenta");
        lista.append({textoDe(d, "metodo_reembolso"), centavosDemo(total - aCuenta), aCuenta});
    }
    return lista;
}

// What the sale brought in by each method once refunds are taken off. With 60 in cash and 40 by
// card, a cash refund of 70 empties the cash row and takes the other 10 from the card, leaving 0
// and 30.
QList<QPair<QString, double>> ingresosPorMetodo(const Json &venta,
                                                const QList<Reembolso> &reembolsos)
{
    QList<QPair<QString, double>> filas;
    // Finds the method's row or adds one, so repeated payments by one method merge. Adding a row
    // may move the list, so the reference must be used at once and not kept.
    const auto fila = [&filas](const QString &metodo) -> double & {
        for (auto &f : filas)
            if (f.first == metodo)
                return f.second;
        filas.append({metodo, 0.0});
        return filas.last().second;
    };
    for (const Json &pago : venta.value("pagos", Json::array()))
        fila(textoDe(pago, "metodo_pago")) += numeroDe(pago, "monto");
    if (const double credito = dejadoACredito(venta); credito > 0.005)
        fila(kMetodoCredito.toString()) += credito;
    // quitar uses the first row, so it needs at least one.
    if (filas.isEmpty())
        return filas;
    // A refund comes off the way it went back when the sale was paid that way, then off the
    // other rows in order; whatever is left, off the first row.
    const auto quitar = [&filas](const QString &preferido, double monto) {
        for (auto &f : filas)
            if (f.first == preferido) {
                const double parte = std::min(monto, std::max(0.0, f.second));
                f.second -= parte;
                monto -= parte;
            }
        for (auto &f : filas) {
            const double parte = std::min(monto, std::max(0.0, f.second));
            f.second -= parte;
            monto -= parte;
        }
        // Refunds beyond what all the rows hold make the first row negative, which keeps the sum
        // equal to income less refunds.
        filas.first().second -= monto;
    };
    for (const Reembolso &r : reembolsos) {
        // The part settled on the account comes off the credit row before the rest is taken from
        // the refund's own method.
        quitar(kMetodoCredito.toString(), r.aCuenta);
        quitar(r.metodo, r.reembolsado);
    }
    for (auto &f : filas)
        f.second = centavosDemo(f.second);
    return filas;
}

// Each event falls in the period of its own date: a sale from last week returned today gives only
// the return today. The start is included and the end is not, so consecutive periods never count
// an event twice.
QList<Asiento> asientosEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
                             const QDateTime &hasta)
{
    // SQL compares these dates as text, which follows time order only while the stored dates use
    // the same UTC ISO form.
    const QString inicio = desde.toUTC().toString(Qt::ISODate);
    const QString fin = hasta.toUTC().toString(Qt::ISODate);
    QList<Asiento> asientos;
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND fecha >= ? AND "
                          "fecha < ? ORDER BY fecha, rowid"_s,
                          {idEmpresa, inicio, fin});
    while (q.next()) {
        const Json venta = parsearJson(q.value(0).toString().toUtf8());
        if (!canceladaSinRegistro(venta))
            asientos.append(asientoDeVenta(venta));
    }
    // The sale is joined in because the return's entry needs the unit costs kept in the sale's
    // lines.
    q = ctx.sql(u"SELECT d.datos, v.datos FROM devoluciones d JOIN ventas v ON "
                "v.id_venta = d.id_venta WHERE d.id_empresa = ? AND d.fecha >= ? AND "
                "d.fecha < ? ORDER BY d.fecha, d.rowid"_s,
                {idEmpresa, inicio, fin});
    while (q.next()) {
        const Json venta = parsearJson(q.value(1).toString().toUtf8());
        if (!canceladaSinRegistro(venta))
            asientos.append(
                asientoDeDevolucion(parsearJson(q.value(0).toString().toUtf8()), venta));
    }
    // Filtered by cancellation date. The sale itself stays in the period when it was made, and
    // this entry offsets it from the cancellation on.
    q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND "
                "json_extract(datos, '$.reembolso_cancelacion') IS NOT NULL AND "
                "json_extract(datos, '$.fecha_cancelacion') >= ? AND "
                "json_extract(datos, '$.fecha_cancelacion') < ?"_s,
                {idEmpresa, inicio, fin});
    while (q.next())
        asientos.append(asientoDeCancelacion(parsearJson(q.value(0).toString().toUtf8())));
    // The sort is stable, so at the same instant sales stay before returns and returns before
    // cancellations, the order they were appended in.
    std::stable_sort(asientos.begin(), asientos.end(),
                     [](const Asiento &a, const Asiento &b) { return a.fecha < b.fecha; });
    return asientos;
}

// Cash paid later towards "cxc" accounts. The entries do not include it, since their cash comes
// from a sale's own payments and refunds.
Abonos abonosEnEfectivoEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
                             const QDateTime &hasta)
{
    QSqlQuery q = ctx.sql(
        u"SELECT p.monto FROM pagos_saldo p JOIN cuentas_saldo c ON "
        "c.id = p.id_cuenta WHERE c.ledger = 'cxc' AND c.id_empresa = ? AND "
        "p.metodo_pago = 'efectivo' AND p.fecha_pago >= ? AND "
        "p.fecha_pago < ?"_s,
        {idEmpresa, desde.toUTC().toString(Qt::ISODate), hasta.toUTC().toString(Qt::ISODate)});
    Abonos abonos;
    while (q.next()) {
        abonos.efectivo += q.value(0).toDouble();
        ++abonos.cuantos;
    }
    abonos.efectivo = centavosDemo(abonos.efectivo);
    return abonos;
}

// Rows are keyed by method and type together. `tocadas` makes an entry count once per row however
// many payments it has there: two cash payments of 20 and 30 add 50 to the amount and 1 to the
// count.
void Desglose::sumar(const Asiento &asiento)
{
    QList<qsizetype> tocadas;
    for (const FilaLibro &f : asiento.filas) {
        qsizetype i = 0;
        while (i < filas.size() &&
               (filas[i].fila.metodo != f.metodo || filas[i].fila.tipo != f.tipo))
            ++i;
        if (i == filas.size())
            filas.append({FilaLibro{f.metodo, f.tipo, 0.0}, 0});
        filas[i].fila.monto += f.monto;
        if (!tocadas.contains(i)) {
            tocadas.append(i);
            ++filas[i].cantidad;
        }
    }
}

// Goes over the rows twice; within each group they keep the order in which they first appeared.
Json Desglose::json() const
{
    Json lista = Json::array();
    // The day's sales by method first, then what went back.
    for (const bool ventas : {true, false})
        for (const Fila &f : filas)
            if ((f.fila.tipo == u"venta"_s) == ventas)
                lista.push_back(Json{{"metodo_pago", aStd(f.fila.metodo)},
                                     {"monto", centavosDemo(f.fila.monto)},
                                     {"cantidad", f.cantidad},
                                     {"tipo", aStd(f.fila.tipo)}});
    return lista;
}

// Ranks products by net units over the entries: 5 sold and 2 returned within them count as 3.
Json masVendidos(ContextoDemo &ctx, const QList<Asiento> &asientos, qsizetype limite)
{
    QList<ProductoLibro> productos;
    for (const Asiento &a : asientos)
        for (const ProductoLibro &p : a.productos) {
            auto it =
                std::find_if(productos.begin(), productos.end(),
                             [&p](const ProductoLibro &x) { return x.idProducto == p.idProducto; });
            if (it == productos.end())
                it = productos.insert(productos.end(), ProductoLibro{p.idProducto, p.nombre, 0, 0});
            it->unidades += p.unidades;
            it->importe += p.importe;
        }
    // A product can end at zero or below when its units came back in this period but were sold in
    // an earlier one.
    productos.removeIf([](const ProductoLibro &p) { return p.unidades <= 0; });
    // More units first, then the larger amount; full ties keep their order of first appearance.
    std::stable_sort(productos.begin(), productos.end(),
                     [](const ProductoLibro &a, const ProductoLibro &b) {
                         if (a.unidades != b.unidades)
                             return a.unidades > b.unidades;
                         return a.importe > b.importe;
                     });
    Json lista = Json::array();
    // first() must not be asked for more items than the list holds, hence the min.
    for (const ProductoLibro &p : productos.first(std::min(limite, productos.size()))) {
        QSqlQuery q =
            ctx.sql(u"SELECT nombre, sku FROM productos WHERE id_producto = ?"_s, {p.idProducto});
        const bool hay = q.next();
        // The product's current name is preferred; the name kept in the sale serves when the
        // product is gone or has none.
        const QString nombre = hay ? q.value(0).toString() : p.nombre;
        lista.push_back(
            Json{{"id_producto", aStd(p.idProducto)},
                 {"nombre_producto", aStd(nombre.isEmpty() ? p.nombre : nombre)},
                 {"sku", hay && !q.value(1).isNull() ? Json(aStd(q.value(1).toString())) : Json()},
                 {"cantidad_vendida", p.unidades},
                 {"ingresos", centavosDemo(p.importe)}});
    }
    return lista;
}

// The account opened for the sale and what is still owed on it: the original amount less its
// payments. None when the sale has no account or the account was cancelled; one paid in full still
// comes back, with 0.
std::optional<QPair<QString, double>> cuentaAbiertaDeVenta(ContextoDemo &ctx, const Json &venta)
{
    const QString id = textoDe(venta, "id_cuenta_cobrar");
    if (id.isEmpty())
        return std::nullopt;
    QSqlQuery q = ctx.sql(u"SELECT c.monto_original - COALESCE((SELECT SUM(p.monto) FROM "
                          "pagos_saldo p WHERE p.id_cuenta = c.id), 0) FROM cuentas_saldo c "
                          "WHERE c.id = ? AND c.cancelada = 0"_s,
                          {id});
    if (!q.next())
        return std::nullopt;
    return QPair<QString, double>{id, std::max(0.0, centavosDemo(q.value(0).toDouble()))};
}

// Keeps the product's name as it is now, or its id when the product does not exist. An empty date
// means the present moment.
void registrarMovimiento(ContextoDemo &ctx, const Movimiento &m)
{
    QSqlQuery q = ctx.sql(u"SELECT nombre FROM productos WHERE id_producto = ?"_s, {m.idProducto});
    const QString nombre = q.next() ? q.value(0).toString() : m.idProducto;
    const auto nuloSiVacio = [](const QString &texto) {
        // A null QVariant is bound as SQL NULL, so an empty text is stored as no value.
        return texto.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texto);
    };
    // No columns are named, so the values must follow the table's own column order; a column added
    // to the table breaks this insert.
    ctx.sql(u"INSERT INTO movimientos_inventario VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {nuevoUuid(), m.idEmpresa, m.idProducto, nombre, m.idUsuario, m.nombreUsuario, m.tipo,
             m.cantidad, nuloSiVacio(m.referencia), nuloSiVacio(m.observaciones),
             m.fecha.isEmpty() ? ahoraIso() : m.fecha});
}

// Opens an account and returns its new id, which starts with the ledger's name, as in "cxc-" and a
// UUID. The last date is now plus diasCredito days, so 0 makes it the current moment. As in
// registrarMovimiento, the values go in by position.
QString abrirCuenta(ContextoDemo &ctx, const QString &ledger, const QString &idEmpresa,
                    const QString &parte, const QString &origen, const QString &concepto,
                    double monto, qint64 diasCredito)
{
    const QString id = ledger + u'-' + nuevoUuid();
    ctx.sql(u"INSERT INTO cuentas_saldo VALUES (?,?,?,?,?,?,?,?,?,NULL,0)"_s,
            {id, ledger, idEmpresa, parte, origen, concepto, centavosDemo(monto), ahoraIso(),
             QDateTime::currentDateTimeUtc().addDays(diasCredito).toString(Qt::ISODate)});
    return id;
}

} // namespace tvx::demo
