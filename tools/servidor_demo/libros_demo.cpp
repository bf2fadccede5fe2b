#include "libros_demo.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

double centavosDemo(double monto)
{
    return std::round(monto * 100.0) / 100.0;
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

QMap<QString, double> reembolsosEntre(ContextoDemo &ctx, const QString &idEmpresa,
                                      const QDateTime &desde, const QDateTime &hasta)
{
    QSqlQuery q = ctx.sql(
        u"SELECT json_extract(datos, '$.metodo_reembolso'), "
        "json_extract(datos, '$.monto_total') FROM devoluciones "
        "WHERE id_empresa = ? AND fecha >= ? AND fecha < ?"_s,
        {idEmpresa, desde.toUTC().toString(Qt::ISODate), hasta.toUTC().toString(Qt::ISODate)});
    QMap<QString, double> porMetodo;
    while (q.next())
        porMetodo[q.value(0).toString()] += q.value(1).toDouble();
    return porMetodo;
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
