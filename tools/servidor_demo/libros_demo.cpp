#include "libros_demo.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

double centavosDemo(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

double costoDeProducto(const Json &datos)
{
    const auto it = datos.find("precio_compra");
    return it != datos.end() && it->is_number() ? std::max(0.0, it->get<double>()) : 0.0;
}

qint64 unidadesNetas(const Json &linea)
{
    const qint64 vendidas = enteroDe(linea.value("cantidad", Json(0))).value_or(0);
    const qint64 devueltas = enteroDe(linea.value("cantidad_devuelta", Json(0))).value_or(0);
    return std::max<qint64>(0, vendidas - devueltas);
}

double subtotalNeto(const Json &linea)
{
    const qint64 vendidas = enteroDe(linea.value("cantidad", Json(0))).value_or(0);
    const double subtotal = linea.value("subtotal", 0.0);
    if (vendidas <= 0)
        return 0;
    return centavosDemo(subtotal * double(unidadesNetas(linea)) / double(vendidas));
}

double montoDevuelto(const Json &venta)
{
    double total = 0;
    for (const Json &linea : venta.value("detalles", Json::array())) {
        const qint64 devueltas = enteroDe(linea.value("cantidad_devuelta", Json(0))).value_or(0);
        total += centavosDemo(linea.value("precio_unitario", 0.0) * double(devueltas));
    }
    return centavosDemo(total);
}

double totalNeto(const Json &venta)
{
    return std::max(0.0, centavosDemo(venta.value("total", 0.0) - montoDevuelto(venta)));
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

} // namespace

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

QList<QPair<QString, double>> ingresosPorMetodo(const Json &venta,
                                                const QList<Reembolso> &reembolsos)
{
    QList<QPair<QString, double>> filas;
    const auto fila = [&filas](const QString &metodo) -> double & {
        for (auto &f : filas)
            if (f.first == metodo)
                return f.second;
        filas.append({metodo, 0.0});
        return filas.last().second;
    };
    for (const Json &pago : venta.value("pagos", Json::array()))
        fila(textoDe(pago, "metodo_pago")) += numeroDe(pago, "monto");
    if (const double credito = numeroDe(venta, "monto_a_credito"); credito > 0)
        fila(kMetodoCredito.toString()) += credito;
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
        filas.first().second -= monto;
    };
    for (const Reembolso &r : reembolsos) {
        quitar(kMetodoCredito.toString(), r.aCuenta);
        quitar(r.metodo, r.reembolsado);
    }
    for (auto &f : filas)
        f.second = centavosDemo(f.second);
    return filas;
}

Caja cajaEntre(ContextoDemo &ctx, const QString &idEmpresa, const QDateTime &desde,
               const QDateTime &hasta)
{
    const QString inicio = desde.toUTC().toString(Qt::ISODate);
    const QString fin = hasta.toUTC().toString(Qt::ISODate);
    Caja caja;
    // A sale cancelled before cancellations recorded their refunds left the books whole.
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND fecha >= ? AND "
                          "fecha < ? AND (estado = 'completada' OR "
                          "json_extract(datos, '$.reembolso_cancelacion') IS NOT NULL)"_s,
                          {idEmpresa, inicio, fin});
    while (q.next())
        for (const Json &pago :
             parsearJson(q.value(0).toString().toUtf8()).value("pagos", Json::array()))
            // "monto" is what the payment settled: the change handed back is already out.
            if (textoDe(pago, "metodo_pago") == u"efectivo"_s)
                caja.efectivo += numeroDe(pago, "monto");
    q = ctx.sql(u"SELECT datos FROM devoluciones WHERE id_empresa = ? AND fecha >= ? AND "
                "fecha < ?"_s,
                {idEmpresa, inicio, fin});
    while (q.next()) {
        const Json d = parsearJson(q.value(0).toString().toUtf8());
        if (textoDe(d, "metodo_reembolso") == u"efectivo"_s)
            caja.efectivo -= numeroDe(d, "monto_total") - numeroDe(d, "monto_a_cuenta");
    }
    q = ctx.sql(u"SELECT json_extract(datos, '$.reembolso_cancelacion.efectivo') FROM ventas "
                "WHERE id_empresa = ? AND json_extract(datos, '$.fecha_cancelacion') >= ? AND "
                "json_extract(datos, '$.fecha_cancelacion') < ?"_s,
                {idEmpresa, inicio, fin});
    while (q.next())
        caja.efectivo -= q.value(0).toDouble();
    q = ctx.sql(u"SELECT p.monto FROM pagos_saldo p JOIN cuentas_saldo c ON c.id = p.id_cuenta "
                "WHERE c.ledger = 'cxc' AND c.id_empresa = ? AND p.metodo_pago = 'efectivo' AND "
                "p.fecha_pago >= ? AND p.fecha_pago < ?"_s,
                {idEmpresa, inicio, fin});
    while (q.next()) {
        caja.abonos += q.value(0).toDouble();
        ++caja.cuantosAbonos;
    }
    caja.abonos = centavosDemo(caja.abonos);
    caja.efectivo = centavosDemo(caja.efectivo + caja.abonos);
    return caja;
}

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

void registrarMovimiento(ContextoDemo &ctx, const Movimiento &m)
{
    QSqlQuery q = ctx.sql(u"SELECT nombre FROM productos WHERE id_producto = ?"_s, {m.idProducto});
    const QString nombre = q.next() ? q.value(0).toString() : m.idProducto;
    const auto nuloSiVacio = [](const QString &texto) {
        return texto.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(texto);
    };
    ctx.sql(u"INSERT INTO movimientos_inventario VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {nuevoUuid(), m.idEmpresa, m.idProducto, nombre, m.idUsuario, m.nombreUsuario, m.tipo,
             m.cantidad, nuloSiVacio(m.referencia), nuloSiVacio(m.observaciones),
             m.fecha.isEmpty() ? ahoraIso() : m.fecha});
}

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
