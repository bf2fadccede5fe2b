// Inventory: stock alerts (GET "/inventario/{empresa}/alertas-stock"), products without sales in
// a period (".../sin-movimiento?dias="), the movement log (".../movimientos?dias=&id_producto=
// &tipo=") and manual adjustments (POST "/inventario/ajuste", which sets the counted stock and
// logs the difference). A few weeks of entries, sales and adjustments are seeded.
#include "contexto_demo.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_inventario {

void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS movimientos_inventario ("
            "id_movimiento TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_producto TEXT NOT NULL,"
            "producto_nombre TEXT NOT NULL, id_usuario TEXT NOT NULL, usuario_nombre TEXT NOT NULL,"
            "tipo TEXT NOT NULL, cantidad INTEGER NOT NULL, referencia TEXT, observaciones TEXT,"
            "fecha TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE INDEX IF NOT EXISTS movimientos_empresa ON movimientos_inventario "
            "(id_empresa, fecha)"_s);
}

void insertarMovimiento(ContextoDemo &ctx, const QString &empresa, const QString &idProducto,
                        const QString &nombre, const QString &idUsuario, const QString &usuario,
                        const QString &tipo, qint64 cantidad, const QVariant &referencia,
                        const QVariant &observaciones, const QString &fecha)
{
    ctx.sql(u"INSERT INTO movimientos_inventario VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
            {nuevoUuid(), empresa, idProducto, nombre, idUsuario, usuario, tipo, cantidad,
             referencia, observaciones, fecha});
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // The first products by name get some history; the rest stay still (dead stock).
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre FROM productos WHERE id_empresa = ? "
                          "ORDER BY nombre LIMIT 24"_s,
                          {empresa});
    QList<std::pair<QString, QString>> productos;
    while (q.next())
        productos.append({q.value(0).toString(), q.value(1).toString()});
    const QString usuario = u"demo-admin"_s;
    const QString nombreUsuario = u"Administrador Demo"_s;
    const QVariant nulo{QMetaType(QMetaType::QString)};
    ctx.enTransaccion([&] {
        for (int i = 0; i < productos.size(); ++i) {
            const auto &[id, nombre] = productos.at(i);
            insertarMovimiento(ctx, empresa, id, nombre, usuario, nombreUsuario, u"entrada"_s,
                               12 + i % 5, u"Compra C-10%1"_s.arg(20 + i), nulo,
                               haceHorasIso(24.0 * (40 - i) + 3));
            if (i % 3 != 2)
                insertarMovimiento(ctx, empresa, id, nombre, usuario, nombreUsuario,
                                   u"salida"_s, -(1 + i % 3), u"Venta V-2%1"_s.arg(100 + i), nulo,
                                   haceHorasIso(24.0 * (i % 20) + 5));
            if (i % 5 == 0)
                insertarMovimiento(ctx, empresa, id, nombre, usuario, nombreUsuario, u"ajuste"_s,
                                   i % 10 == 0 ? -2 : 3, nulo,
                                   i % 10 == 0 ? u"Merma: piezas dañadas"_s
                                               : u"Conteo físico mensual"_s,
                                   haceHorasIso(24.0 * (i % 12) + 9));
        }
    });
}

QString haceDiasIso(qint64 dias)
{
    return QDateTime::currentDateTimeUtc().addDays(-dias).toString(Qt::ISODate);
}

qint64 diasDe(const Solicitud &s, qint64 porDefecto)
{
    bool ok = false;
    const qint64 dias = s.valorConsulta(u"dias"_s).value_or(QString()).toLongLong(&ok);
    return ok && dias > 0 ? dias : porDefecto;
}

Json campo(const Json &datos, const char *nombre)
{
    const auto it = datos.find(nombre);
    return it == datos.end() ? Json(nullptr) : *it;
}

double numero(const Json &datos, const char *nombre)
{
    const Json valor = campo(datos, nombre);
    return valor.is_number() ? valor.get<double>() : 0.0;
}

Json alertas(ContextoDemo &ctx, const QString &empresa)
{
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, stock_actual, stock_minimo, datos FROM "
                          "productos WHERE id_empresa = ? AND stock_minimo > 0 AND stock_actual "
                          "<= stock_minimo ORDER BY stock_actual, nombre"_s,
                          {empresa});
    Json lista = Json::array();
    qint64 sinStock = 0, critico = 0, bajo = 0;
    double faltante = 0;
    while (q.next()) {
        const Json datos = parsearJson(q.value(4).toString().toUtf8());
        const qint64 stock = q.value(2).toLongLong();
        const qint64 minimo = q.value(3).toLongLong();
        const qint64 faltan = std::max<qint64>(0, minimo - stock);
        const char *nivel = stock <= 0 ? "sin_stock" : stock * 2 <= minimo ? "critico" : "bajo";
        (stock <= 0 ? sinStock : stock * 2 <= minimo ? critico : bajo) += 1;
        faltante += double(faltan) * numero(datos, "precio_compra");
        lista.push_back(Json{{"id_producto", aStd(q.value(0).toString())},
                             {"nombre", aStd(q.value(1).toString())},
                             {"sku", campo(datos, "sku")},
                             {"numero_parte_oem", campo(datos, "numero_parte_oem")},
                             {"marca", campo(datos, "marca")},
                             {"categoria", campo(datos, "categoria")},
                             {"ubicacion_pasillo", campo(datos, "ubicacion_pasillo")},
                             {"ubicacion_anaquel", campo(datos, "ubicacion_anaquel")},
                             {"ubicacion_nivel", campo(datos, "ubicacion_nivel")},
                             {"stock_actual", stock},
                             {"stock_minimo", minimo},
                             {"unidades_faltantes", faltan},
                             {"precio_compra", numero(datos, "precio_compra")},
                             {"precio_venta", numero(datos, "precio_venta")},
                             {"nivel_alerta", nivel}});
    }
    return Json{{"resumen",
                 {{"total_alertas", qint64(lista.size())},
                  {"sin_stock", sinStock},
                  {"critico", critico},
                  {"bajo", bajo},
                  {"valor_faltante", std::round(faltante * 100.0) / 100.0}}},
                {"alertas", lista}};
}

Json sinMovimiento(ContextoDemo &ctx, const QString &empresa, qint64 dias)
{
    const QString desde = haceDiasIso(dias);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    QSqlQuery q = ctx.sql(
        u"SELECT p.id_producto, p.nombre, p.stock_actual, p.datos, "
        "(SELECT MAX(m.fecha) FROM movimientos_inventario m WHERE m.id_producto = p.id_producto "
        "AND m.tipo = 'salida') AS ultima FROM productos p WHERE p.id_empresa = ? AND "
        "p.stock_actual > 0 AND NOT EXISTS (SELECT 1 FROM movimientos_inventario m WHERE "
        "m.id_producto = p.id_producto AND m.tipo = 'salida' AND m.fecha >= ?)"_s,
        {empresa, desde});
    struct Fila
    {
        Json json;
        double valor;
    };
    QList<Fila> filas;
    while (q.next()) {
        const Json datos = parsearJson(q.value(3).toString().toUtf8());
        const qint64 stock = q.value(2).toLongLong();
        const double valor = std::round(double(stock) * numero(datos, "precio_compra") * 100.0) /
                             100.0;
        const Json ultima = textoONulo(q, 4);
        // Never sold: still since the product came in, taken as a year for the demo.
        const qint64 quieto =
            ultima.is_null()
                ? 365
                : QDateTime::fromString(deStd(ultima.get<std::string>()), Qt::ISODate).daysTo(ahora);
        filas.append({Json{{"id_producto", aStd(q.value(0).toString())},
                           {"nombre", aStd(q.value(1).toString())},
                           {"sku", campo(datos, "sku")},
                           {"marca", campo(datos, "marca")},
                           {"categoria", campo(datos, "categoria")},
                           {"stock_actual", stock},
                           {"precio_venta", numero(datos, "precio_venta")},
                           {"valor_inventario", valor},
                           {"ultima_venta", ultima},
                           {"dias_sin_movimiento", std::max(quieto, dias)}},
                      valor});
    }
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Fila &a, const Fila &b) { return a.valor > b.valor; });
    Json lista = Json::array();
    for (const Fila &f : std::as_const(filas))
        lista.push_back(f.json);
    return lista;
}

Json movimientoJson(const QSqlQuery &q)
{
    return Json{{"id_movimiento", aStd(q.value(0).toString())},
                {"id_producto", aStd(q.value(1).toString())},
                {"producto_nombre", aStd(q.value(2).toString())},
                {"id_usuario", aStd(q.value(3).toString())},
                {"usuario_nombre", aStd(q.value(4).toString())},
                {"tipo", aStd(q.value(5).toString())},
                {"cantidad", q.value(6).toLongLong()},
                {"precio_unitario", nullptr},
                {"total", nullptr},
                {"referencia", textoONulo(q, 7)},
                {"observaciones", textoONulo(q, 8)},
                {"fecha_movimiento", aStd(q.value(9).toString())}};
}

const QString kColumnasMovimiento =
    u"id_movimiento, id_producto, producto_nombre, id_usuario, usuario_nombre, tipo, cantidad, "
    "referencia, observaciones, fecha"_s;

Json movimientos(ContextoDemo &ctx, const Solicitud &s, const QString &empresa)
{
    const QString producto = s.valorConsulta(u"id_producto"_s).value_or(QString());
    const QString tipo = s.valorConsulta(u"tipo"_s).value_or(QString());
    // An absent filter is bound as null and switched off in the query itself.
    QSqlQuery q = ctx.sql(u"SELECT "_s + kColumnasMovimiento +
                              u" FROM movimientos_inventario WHERE id_empresa = ? AND fecha >= ? "
                              "AND (COALESCE(?, '') = '' OR id_producto = ?) "
                              "AND (COALESCE(?, '') = '' OR tipo = ?) "
                              "ORDER BY fecha DESC LIMIT 500"_s,
                          {empresa, haceDiasIso(diasDe(s, 30)), producto, producto, tipo, tipo});
    Json lista = Json::array();
    while (q.next())
        lista.push_back(movimientoJson(q));
    return lista;
}

Respuesta ajuste(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    exigirEmpresa(usuario, empresa);
    const QString idProducto = textoRequerido(cuerpo, "id_producto");
    const QString motivo = textoRequerido(cuerpo, "motivo").trimmed();
    const auto nuevo = cuerpo.find("nuevo_stock");
    if (nuevo == cuerpo.end() || !nuevo->is_number_integer() || nuevo->get<qint64>() < 0)
        return errorValidacion("nuevo_stock", u"Debe ser un entero de 0 o más"_s, "value_error");
    if (motivo.size() < 3)
        return errorValidacion("motivo", u"El motivo es muy corto"_s, "value_error");
    const qint64 nuevoStock = nuevo->get<qint64>();
    QString idMovimiento;
    ctx.enTransaccion([&] {
        QSqlQuery q = ctx.sql(u"SELECT nombre, stock_actual FROM productos WHERE id_producto = ? "
                              "AND id_empresa = ?"_s,
                              {idProducto, empresa});
        if (!q.next())
            throw ErrorDemo(404, u"Producto no encontrado"_s);
        const QString nombre = q.value(0).toString();
        const qint64 diferencia = nuevoStock - q.value(1).toLongLong();
        ctx.sql(u"UPDATE productos SET stock_actual = ? WHERE id_producto = ?"_s,
                {nuevoStock, idProducto});
        idMovimiento = nuevoUuid();
        ctx.sql(u"INSERT INTO movimientos_inventario VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
                {idMovimiento, empresa, idProducto, nombre, usuario.idUsuario, usuario.nombre,
                 u"ajuste"_s, diferencia, QVariant(QMetaType(QMetaType::QString)), motivo,
                 ahoraIso()});
        registrarAuditoria(ctx, usuario, u"inventario.ajuste"_s,
                           nombre + u": "_s + QString::number(nuevoStock));
    });
    ctx.olvidarCache(u"productos/"_s + empresa);
    QSqlQuery q = ctx.sql(u"SELECT "_s + kColumnasMovimiento +
                              u" FROM movimientos_inventario WHERE id_movimiento = ?"_s,
                          {idMovimiento});
    q.next();
    return Respuesta::json(movimientoJson(q), 201);
}

void registrar(ContextoDemo &ctx)
{
    const auto deEmpresa = [&ctx](auto leer) {
        return [&ctx, leer](const Solicitud &s, const UsuarioDemo &usuario) {
            const QString empresa = segmentoRuta(s, 1);
            exigirEmpresa(usuario, empresa);
            return Respuesta::json(leer(ctx, s, empresa));
        };
    };
    ctx.protegida("GET", Ruta::regex(u"^/inventario/[^/]+/alertas-stock$"_s),
                  deEmpresa([](ContextoDemo &c, const Solicitud &, const QString &empresa) {
                      return alertas(c, empresa);
                  }));
    ctx.protegida("GET", Ruta::regex(u"^/inventario/[^/]+/sin-movimiento$"_s),
                  deEmpresa([](ContextoDemo &c, const Solicitud &s, const QString &empresa) {
                      return sinMovimiento(c, empresa, diasDe(s, 90));
                  }));
    ctx.protegida("GET", Ruta::regex(u"^/inventario/[^/]+/movimientos$"_s),
                  deEmpresa([](ContextoDemo &c, const Solicitud &s, const QString &empresa) {
                      return movimientos(c, s, empresa);
                  }));
    ctx.protegida("POST", "/inventario/ajuste",
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return ajuste(ctx, s, usuario);
                  });
}

const AltaModulo alta{ModuloDemo{"inventario", 55, crearTablas, sembrar, registrar}};

} // namespace rutas_inventario

} // namespace tvx::demo
