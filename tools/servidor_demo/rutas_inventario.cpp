// Inventory: stock alerts (GET "/inventario/{empresa}/alertas-stock"), products without sales in
// a period (".../sin-movimiento?dias="), the movement log (".../movimientos?dias=&id_producto=
// &tipo=") and manual adjustments (POST "/inventario/ajuste", which sets the counted stock and
// logs the difference). A few weeks of entries, sales and adjustments are seeded.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_inventario {

// Safe to run on a database that already has the table and index, since both statements use IF NOT
// EXISTS. For the same reason, a column added to this text does not reach a table that already
// exists.
void crearTablas(ContextoDemo &ctx)
{
    // The product and user names are copied into each row, so the log can be listed without joins
    // and keeps the names as they were at the time. cantidad is signed: sales are stored negative,
    // entries positive, and adjustments either way. The column order matters, because ajuste()
    // inserts by position without naming columns.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS movimientos_inventario ("
            "id_movimiento TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_producto TEXT NOT NULL,"
            "producto_nombre TEXT NOT NULL, id_usuario TEXT NOT NULL, usuario_nombre TEXT NOT NULL,"
            "tipo TEXT NOT NULL, cantidad INTEGER NOT NULL, referencia TEXT, observaciones TEXT,"
            "fecha TEXT NOT NULL)"_s);
    // Matches the log listing, which fixes the company and then takes a range of dates in date
    // order.
    ctx.sql(u"CREATE INDEX IF NOT EXISTS movimientos_empresa ON movimientos_inventario "
            "(id_empresa, fecha)"_s);
}

// The log of the seeded sales, cancellations and purchases, under their own folios, and a few
// counts by hand. The seeded returns wrote theirs already.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // Reads ventas, compras and productos, so those tables must be filled before this runs; with
    // no rows in them it simply logs nothing.
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // A missing key or a value that is not a string gives a null QString instead of a JSON type
    // exception, so optional fields can be read without a check.
    const auto texto = [](const Json &objeto, const char *clave) {
        const auto it = objeto.find(clave);
        return it != objeto.end() && it->is_string() ? deStd(it->get<std::string>()) : QString();
    };
    ctx.enTransaccion([&] {
        QSqlQuery ventas = ctx.sql(
            u"SELECT datos, estado FROM ventas WHERE id_empresa = ? ORDER BY fecha"_s, {empresa});
        while (ventas.next()) {
            const Json venta = parsearJson(ventas.value(0).toString().toUtf8());
            const QString folio = texto(venta, "folio_display");
            const QString fecha = texto(venta, "fecha_venta");
            for (const Json &linea : venta.value("detalles", Json::array())) {
                // The quantity in the sale is positive; the sign is turned below because stock
                // leaves.
                const qint64 cantidad = linea.value("cantidad", qint64(0));
                Movimiento m{empresa,
                             texto(linea, "id_producto"),
                             texto(venta, "id_usuario"),
                             texto(venta, "nombre_usuario"),
                             u"salida"_s,
                             -cantidad,
                             u"Venta "_s + folio,
                             {},
                             fecha};
                registrarMovimiento(ctx, m);
                // A cancelled sale gets two rows per line: the exit above and an entry that brings
                // the goods back. m is reused, so product and user stay the same in both.
                if (ventas.value(1).toString() == u"cancelada"_s) {
                    m.tipo = u"entrada"_s;
                    // Units already returned have their own rows and must not come back twice.
                    // With 5 sold and 2 returned earlier, the cancellation logs 3, so -5 + 2 + 3
                    // nets to 0.
                    m.cantidad = cantidad - linea.value("cantidad_devuelta", qint64(0));
                    m.referencia = u"Cancelación "_s + folio;
                    m.observaciones = texto(venta, "motivo_cancelacion");
                    // Dated one hour after the sale, so that the cancellation sorts after it in
                    // the log.
                    m.fecha = QDateTime::fromString(fecha, Qt::ISODate)
                                  .addSecs(3600)
                                  .toString(Qt::ISODate);
                    // Skipped when everything on the line had been returned before the
                    // cancellation, which would otherwise log an entry of 0.
                    if (m.cantidad > 0)
                        registrarMovimiento(ctx, m);
                }
            }
        }
        QSqlQuery compras =
            ctx.sql(u"SELECT datos FROM compras WHERE id_empresa = ? ORDER BY fecha"_s, {empresa});
        while (compras.next()) {
            const Json compra = parsearJson(compras.value(0).toString().toUtf8());
            // Only what was actually received counts as an entry; a line still waiting for its
            // goods has 0 here and leaves no row.
            for (const Json &linea : compra.value("detalles", Json::array()))
                if (const qint64 recibida = linea.value("cantidad_recibida", qint64(0));
                    recibida > 0)
                    registrarMovimiento(ctx, Movimiento{empresa,
                                                        texto(linea, "id_producto"),
                                                        u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s,
                                                        u"Laura Méndez"_s,
                                                        u"entrada"_s,
                                                        recibida,
                                                        u"Compra "_s + texto(compra, "folio"),
                                                        {},
                                                        texto(compra, "fecha_compra")});
        }
        QSqlQuery q = ctx.sql(u"SELECT id_producto FROM productos WHERE id_empresa = ? "
                              "ORDER BY nombre LIMIT 24"_s,
                              {empresa});
        // Every fifth product gets an adjustment, so a full 24 rows give i = 0, 5, 10, 15 and 20.
        // Multiples of 10 lose 2 pieces as damaged, and the other two gain 3 from a count. The
        // hours spread them over different days: i = 5 gives 24 * 5 + 9 = 129 hours ago, i = 15
        // wraps to 24 * 3 + 9 = 81.
        for (int i = 0; q.next(); ++i)
            if (i % 5 == 0)
                registrarMovimiento(ctx, Movimiento{empresa,
                                                    q.value(0).toString(),
                                                    u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s,
                                                    u"Laura Méndez"_s,
                                                    u"ajuste"_s,
                                                    i % 10 == 0 ? -2 : 3,
                                                    {},
                                                    i % 10 == 0 ? u"Merma: piezas dañadas"_s
                                                                : u"Conteo físico mensual"_s,
                                                    haceHorasIso(24.0 * (i % 12) + 9)});
    });
}

// The result is compared as text with the stored fecha, which works because ISO dates of the same
// form and time zone sort in time order. Keep it in UTC and in this format.
QString haceDiasIso(qint64 dias)
{
    return QDateTime::currentDateTimeUtc().addDays(-dias).toString(Qt::ISODate);
}

// Each route passes its own default: 30 days for the log, 90 for products without sales.
qint64 diasDe(const Solicitud &s, qint64 porDefecto)
{
    bool ok = false;
    // An absent parameter becomes an empty string, which fails to parse just like "abc". These,
    // and also "0" or "-5", fall back to the default.
    const qint64 dias = s.valorConsulta(u"dias"_s).value_or(QString()).toLongLong(&ok);
    return ok && dias > 0 ? dias : porDefecto;
}

// Gives an explicit null for an absent key, so every item in a reply carries the same set of keys.
Json campo(const Json &datos, const char *nombre)
{
    const auto it = datos.find(nombre);
    return it == datos.end() ? Json(nullptr) : *it;
}

// Absent, null or text values count as 0.0, so a product without a price adds nothing to the
// totals instead of stopping the whole list.
double numero(const Json &datos, const char *nombre)
{
    const Json valor = campo(datos, nombre);
    return valor.is_number() ? valor.get<double>() : 0.0;
}

Json alertas(ContextoDemo &ctx, const QString &empresa)
{
    // A minimum of 0 means the product is not watched. Stock equal to the minimum already raises
    // an alert, and the emptiest products come first.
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
        // Out of stock is tested first, then half the minimum or less. With a minimum of 5, a
        // stock of 2 is "critico" (4 <= 5) and 3 is "bajo" (6 > 5). The counter below repeats the
        // same conditions, so change both together or the summary will disagree with the list.
        const char *nivel = stock <= 0 ? "sin_stock" : stock * 2 <= minimo ? "critico" : "bajo";
        (stock <= 0 ? sinStock : stock * 2 <= minimo ? critico : bajo) += 1;
        // Cost of refilling up to the minimum, at purchase price. A stock of 2 against a minimum
        // of 5 at 10.50 adds 3 * 10.50 = 31.50; a product exactly at its minimum adds 0.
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
    // The sum is rounded to cents only here, so rounding errors do not pile up row by row.
    return Json{{"resumen",
                 {{"total_alertas", qint64(lista.size())},
                  {"sin_stock", sinStock},
                  {"critico", critico},
                  {"bajo", bajo},
                  {"valor_faltante", std::round(faltante * 100.0) / 100.0}}},
                {"alertas", lista}};
}

// Returns products that still have stock but no "salida" row since the cutoff, with the most money
// tied up first. Entries and adjustments do not count as movement.
Json sinMovimiento(ContextoDemo &ctx, const QString &empresa, qint64 dias)
{
    const QString desde = haceDiasIso(dias);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    // The first subquery looks for the last sale at any date. As NOT EXISTS has already dropped
    // products sold since the cutoff, it yields either an older date or NULL for a product never
    // sold.
    QSqlQuery q = ctx.sql(
        u"SELECT p.id_producto, p.nombre, p.stock_actual, p.datos, "
        "(SELECT MAX(m.fecha) FROM movimientos_inventario m WHERE m.id_producto = p.id_producto "
        "AND m.tipo = 'salida') AS ultima FROM productos p WHERE p.id_empresa = ? AND "
        "p.stock_actual > 0 AND NOT EXISTS (SELECT 1 FROM movimientos_inventario m WHERE "
        "m.id_producto = p.id_producto AND m.tipo = 'salida' AND m.fecha >= ?)"_s,
        {empresa, desde});
    // Keeps the value beside the finished JSON, so sorting need not read it back out of the
    // object.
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
        // The days reported are never below the period asked for: a product never sold shows 365
        // with dias = 90, but 400 with dias = 400.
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
    // Highest value first; products of equal value stay in the order the query gave them.
    std::stable_sort(filas.begin(), filas.end(),
                     [](const Fila &a, const Fila &b) { return a.valor > b.valor; });
    Json lista = Json::array();
    for (const Fila &f : std::as_const(filas))
        lista.push_back(f.json);
    return lista;
}

// Reads columns by position, so the query must select exactly kColumnasMovimiento. The log stores
// no prices, hence the two fixed nulls.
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

// Shared by the log listing and the reply of ajuste(). Its order is tied to the indexes in
// movimientoJson(), 0 to 9; change both together.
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

// The caller sends the counted stock, not the change. The input is checked before the database is
// touched, and the reply is the logged movement with status 201.
Respuesta ajuste(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    // The company comes from the body here, so access must be checked before any product is read.
    exigirEmpresa(usuario, empresa);
    const QString idProducto = textoRequerido(cuerpo, "id_producto");
    const QString motivo = textoRequerido(cuerpo, "motivo").trimmed();
    const auto nuevo = cuerpo.find("nuevo_stock");
    // Numbers such as 5.0 and strings such as "5" are refused, as are negatives; 0 is a valid
    // count.
    if (nuevo == cuerpo.end() || !nuevo->is_number_integer() || nuevo->get<qint64>() < 0)
        return errorValidacion("nuevo_stock", u"Debe ser un entero de 0 o más"_s, "value_error");
    // Measured after trimming, so spaces cannot make up the length: " ok " counts as 2 and is
    // refused.
    if (motivo.size() < 3)
        return errorValidacion("motivo", u"El motivo es muy corto"_s, "value_error");
    const qint64 nuevoStock = nuevo->get<qint64>();
    // Declared outside the lambda because the new row is read back by this id once the transaction
    // is over.
    QString idMovimiento;
    // The old stock is read in the same transaction that replaces it, so the logged difference
    // fits the change made.
    ctx.enTransaccion([&] {
        QSqlQuery q = ctx.sql(u"SELECT nombre, stock_actual FROM productos WHERE id_producto = ? "
                              "AND id_empresa = ?"_s,
                              {idProducto, empresa});
        // Also reached when the product exists but belongs to another company, since the query
        // asks for both ids. The exception leaves before anything is written.
        if (!q.next())
            throw ErrorDemo(404, u"Producto no encontrado"_s);
        const QString nombre = q.value(0).toString();
        // New minus old: 12 on record and 9 counted logs -3. An unchanged count still logs a row,
        // with 0.
        const qint64 diferencia = nuevoStock - q.value(1).toLongLong();
        ctx.sql(u"UPDATE productos SET stock_actual = ? WHERE id_producto = ?"_s,
                {nuevoStock, idProducto});
        idMovimiento = nuevoUuid();
        // Eleven values in the table's column order. The typed null fills referencia, as an
        // adjustment has no folio, and the reason goes into observaciones.
        ctx.sql(u"INSERT INTO movimientos_inventario VALUES (?,?,?,?,?,?,?,?,?,?,?)"_s,
                {idMovimiento, empresa, idProducto, nombre, usuario.idUsuario, usuario.nombre,
                 u"ajuste"_s, diferencia, QVariant(QMetaType(QMetaType::QString)), motivo,
                 ahoraIso()});
        registrarAuditoria(ctx, usuario, u"inventario.ajuste"_s,
                           nombre + u": "_s + QString::number(nuevoStock));
    });
    // Done after the transaction, so a product list rebuilt from here on reads the new stock.
    ctx.olvidarCache(u"productos/"_s + empresa);
    QSqlQuery q = ctx.sql(u"SELECT "_s + kColumnasMovimiento +
                              u" FROM movimientos_inventario WHERE id_movimiento = ?"_s,
                          {idMovimiento});
    q.next();
    return Respuesta::json(movimientoJson(q), 201);
}

void registrar(ContextoDemo &ctx)
{
    // Wraps a read function so that each GET route checks the user's company before any data is
    // read. ctx is captured by reference and must outlive the registered routes; leer is copied
    // into the handler.
    const auto deEmpresa = [&ctx](auto leer) {
        return [&ctx, leer](const Solicitud &s, const UsuarioDemo &usuario) {
            // Segment 0 is "inventario", so segment 1 is the company id.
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
    // Not wrapped in deEmpresa because this path has no company segment; ajuste() makes that check
    // itself.
    ctx.protegida("POST", "/inventario/ajuste",
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      return ajuste(ctx, s, usuario);
                  });
}

// Built during static initialisation, which is how the three functions above are handed over
// without a direct call here.
const AltaModulo alta{ModuloDemo{"inventario", 55, crearTablas, sembrar, registrar}};

} // namespace rutas_inventario

} // namespace tvx::demo
