// Core charges: the company's counters and charges by state (GET "/cascos/resumen/{empresa}",
// "/cascos/{empresa}?estado="), a charge on a sale line (POST "/cascos"), its return or write-off
// (PUT "/cascos/{id}/devolver", "/cascos/{id}/marcar-perdido") and each product's core setting
// (GET "/cascos/config/{empresa}", PUT "/cascos/config/{producto}", the product checked against
// the caller's company). A few batteries and alternators carry a core; some charges are seeded.
#include "rutas_cascos.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_cascos {

void crearTablas(ContextoDemo &ctx)
{
    // `datos` holds the charge as it was made and is not rewritten afterwards; `estado` and
    // `fecha_resolucion` are columns because they change. `fecha` repeats the charge date from the
    // JSON so that SQL can sort by it.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS cascos ("
            "id_casco TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_venta TEXT NOT NULL,"
            "id_producto TEXT NOT NULL, estado TEXT NOT NULL, fecha TEXT NOT NULL,"
            "fecha_resolucion TEXT, datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE INDEX IF NOT EXISTS cascos_empresa ON cascos (id_empresa, estado)"_s);
    // One row per product at most. A product without a row counts as one that needs no core.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS cascos_config ("
            "id_producto TEXT PRIMARY KEY, id_empresa TEXT NOT NULL,"
            "requiere_casco INTEGER NOT NULL, monto_casco REAL NOT NULL)"_s);
}

// Expects the columns datos, estado and fecha_resolucion in that order, on a row already reached
// with next(). The two columns are laid over the stored JSON, which holds neither, so a reply
// shows the current state.
Json casco(QSqlQuery &q)
{
    Json c = parsearJson(q.value(0).toString().toUtf8());
    c["estado"] = aStd(q.value(1).toString());
    c["fecha_resolucion"] = q.value(2).isNull() ? Json() : Json(aStd(q.value(2).toString()));
    return c;
}

// The company is part of the search, so another company's charge gives the same 404 as one that
// does not exist.
Json leerCasco(ContextoDemo &ctx, const QString &id, const QString &empresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos, estado, fecha_resolucion FROM cascos WHERE "
                          "id_casco = ? AND id_empresa = ?"_s,
                          {id, empresa});
    if (!q.next())
        throw ErrorDemo(404, u"Casco no encontrado"_s);
    return casco(q);
}

// Writes the row without looking for an earlier charge on the same line; that is left to the
// callers, cobrar with its 409 and the seeding through ventaSembrada.
void insertar(ContextoDemo &ctx, const QString &empresa, const QString &idVenta,
              const QString &idProducto, const QString &nombreProducto,
              const std::optional<QString> &nombreCliente, double monto, const QString &estado,
              const QString &fecha)
{
    const QString id = nuevoUuid();
    const Json datos{{"id_casco", aStd(id)},
                     {"id_venta", aStd(idVenta)},
                     {"id_producto", aStd(idProducto)},
                     {"nombre_producto", aStd(nombreProducto)},
                     {"nombre_cliente", jsonDe(nombreCliente)},
                     {"monto", monto},
                     {"fecha_cobro", aStd(fecha)},
                     {"notas", Json()}};
    // Values go in by position, so their order must follow the columns in crearTablas. A charge
    // inserted as pending has no resolution date; one seeded as returned or lost takes its charge
    // date for both.
    ctx.sql(u"INSERT INTO cascos VALUES (?,?,?,?,?,?,?,?)"_s,
            {id, empresa, idVenta, idProducto, estado, fecha,
             estado == u"pendiente" ? QVariant() : QVariant(fecha),
             QString::fromUtf8(serializarJson(datos))});
}

// A seeded charge sits on a seeded sale of the same customer that has the product, where there is
// one, so "Cobrar" shows a charged line beside lines still to charge.
QString ventaSembrada(ContextoDemo &ctx, const QString &empresa, const QString &idProducto,
                      const std::optional<QString> &cliente)
{
    // json_each turns the sale's lines into rows to find the product among them. A sale without a
    // customer name compares as '', which is also what a missing `cliente` becomes. Sales where
    // this product already has a charge are passed over, so two seeds never share a line.
    QSqlQuery q = ctx.sql(
        u"SELECT v.id_venta FROM ventas v, json_each(v.datos, '$.detalles') d WHERE "
        "v.id_empresa = ? AND v.estado <> 'cancelada' AND json_extract(d.value, '$.id_producto') "
        "= ? AND COALESCE(json_extract(v.datos, '$.nombre_cliente'), '') = ? AND NOT EXISTS "
        "(SELECT 1 FROM cascos k WHERE k.id_venta = v.id_venta AND k.id_producto = ?) LIMIT 1"_s,
        {empresa, idProducto, cliente.value_or(QString()), idProducto});
    // id_venta cannot be NULL, so a charge that finds no matching sale gets this fixed text in its
    // place.
    return q.next() ? q.value(0).toString() : u"demo"_s;
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // The first four products in insertion order. The limit also keeps the index into `montos`
    // below within its four amounts.
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre FROM productos WHERE id_empresa = ? "
                          "ORDER BY rowid LIMIT 4"_s,
                          {empresa});
    QList<std::pair<QString, QString>> productos;
    while (q.next())
        productos.append({q.value(0).toString(), q.value(1).toString()});
    const double montos[] = {350, 500, 400, 250};
    // Runs over the products that exist, so a store of two gets two settings. OR IGNORE keeps a
    // setting that is already there.
    for (int i = 0; i < productos.size(); ++i)
        ctx.sql(u"INSERT OR IGNORE INTO cascos_config VALUES (?,?,1,?)"_s,
                {productos[i].first, empresa, montos[i]});
    // The charges below use product indexes 0 to 3, so a smaller catalog gets its settings but no
    // charges.
    if (productos.size() < 4)
        return;
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    // `producto` indexes both `productos` and `montos`; a null `cliente` is a sale to nobody in
    // particular.
    struct Semilla
    {
        int producto;
        const char16_t *cliente;
        const char16_t *estado;
        int horasAtras;
    };
    const Semilla semillas[] = {{0, u"Taller Mecánico Ruiz", u"pendiente", 1},
                                {1, nullptr, u"pendiente", 30},
                                {2, u"Transportes del Bajío", u"pendiente", 70},
                                {0, nullptr, u"devuelto", 120},
                                {3, u"Taller Mecánico Ruiz", u"perdido", 200}};
    // The entry {2, …, 70} becomes a pending charge of 400 on the third product, dated 70 × 3600 =
    // 252,000 seconds ago. Each charge is inserted before the next looks for its sale, so
    // ventaSembrada sees the lines already taken.
    for (const Semilla &s : semillas) {
        const auto cliente =
            s.cliente ? std::optional<QString>(QString::fromUtf16(s.cliente)) : std::nullopt;
        const QString &idProducto = productos[s.producto].first;
        insertar(ctx, empresa, ventaSembrada(ctx, empresa, idProducto, cliente), idProducto,
                 productos[s.producto].second, cliente, montos[s.producto],
                 QString::fromUtf16(s.estado),
                 ahora.addSecs(-3600 * s.horasAtras).toString(Qt::ISODate));
    }
}

Respuesta resumen(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u)
{
    const QString empresa = segmentoRuta(s, 2);
    exigirEmpresa(u, empresa);
    // Year and month in UTC, compared with the first seven characters of the resolution date. The
    // monthly counters therefore turn over at midnight UTC, not local time.
    const QString mes = QDateTime::currentDateTimeUtc().toString(u"yyyy-MM"_s);
    // A comparison is 1 or 0 in SQLite, so SUM counts the rows that meet it. Right after seeding
    // with four or more products, the three pending charges of 350, 500 and 400 give 3 and 1250.
    // Pending counts and money cover all months; returned and lost ones only the current month.
    QSqlQuery q = ctx.sql(
        u"SELECT "
        "SUM(estado = 'pendiente'),"
        "COALESCE(SUM(CASE WHEN estado = 'pendiente' THEN json_extract(datos, '$.monto') END), 0),"
        "SUM(estado = 'devuelto' AND substr(fecha_resolucion, 1, 7) = ?),"
        "SUM(estado = 'perdido' AND substr(fecha_resolucion, 1, 7) = ?) "
        "FROM cascos WHERE id_empresa = ?"_s,
        {mes, mes, empresa});
    // An aggregate without GROUP BY gives one row even for a company with no charges. Its counts
    // are then NULL, which toLongLong reads as 0.
    q.next();
    return Respuesta::json(Json{{"total_pendientes", q.value(0).toLongLong()},
                                {"pasivo_pendiente", q.value(1).toDouble()},
                                {"devueltos_mes", q.value(2).toLongLong()},
                                {"perdidos_mes", q.value(3).toLongLong()}});
}

Respuesta listar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u)
{
    const QString empresa = segmentoRuta(s, 1);
    exigirEmpresa(u, empresa);
    // Without the parameter the pending charges are listed. A state no charge has is no error: it
    // gives an empty list.
    const QString estado = s.valorConsulta(u"estado"_s).value_or(u"pendiente"_s);
    QSqlQuery q = ctx.sql(u"SELECT datos, estado, fecha_resolucion FROM cascos WHERE "
                          "id_empresa = ? AND estado = ? ORDER BY fecha DESC"_s,
                          {empresa, estado});
    Json lista = Json::array();
    while (q.next())
        lista.push_back(casco(q));
    return Respuesta::json(lista);
}

// Checks run from the cheapest to those that need the database, and nothing is written until the
// last has passed: required fields, company, amount, product, sale, and finally an earlier charge.
Respuesta cobrar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    const QString idVenta = textoRequerido(cuerpo, "id_venta");
    const QString idProducto = textoRequerido(cuerpo, "id_producto");
    exigirEmpresa(u, empresa);
    // A missing amount becomes null, which is no number, so it gets the same validation error as
    // text. Zero is accepted.
    const Json monto = cuerpo.value("monto", Json());
    if (!monto.is_number() || monto.get<double>() < 0)
        return errorValidacion("monto", u"Input should be a valid number"_s, "float_parsing");
    // Also supplies the name stored with the charge, so the catalog decides it and not the
    // request.
    QSqlQuery producto = ctx.sql(
        u"SELECT nombre FROM productos WHERE id_producto = ? AND id_empresa = ?"_s,
        {idProducto, empresa});
    if (!producto.next())
        throw ErrorDemo(404, u"Producto no encontrado"_s);
    QSqlQuery venta = ctx.sql(
        u"SELECT json_extract(datos, '$.nombre_cliente') FROM ventas WHERE id_venta = ? AND "
        "id_empresa = ?"_s,
        {idVenta, empresa});
    if (!venta.next())
        throw ErrorDemo(404, u"Venta no encontrada"_s);
    // Returned and lost charges block a new one as well: a line is charged once, whatever became
    // of its core. Only a "cancelado" one leaves it free again.
    QSqlQuery previo = ctx.sql(u"SELECT 1 FROM cascos WHERE id_venta = ? AND id_producto = ? "
                               "AND estado <> 'cancelado'"_s,
                               {idVenta, idProducto});
    if (previo.next())
        throw ErrorDemo(409, u"Ya se cobró el casco de esta línea"_s);
    // Kept as nullopt when the sale names no customer, so the charge says null and not an empty
    // name.
    const std::optional<QString> cliente =
        venta.value(0).isNull() ? std::nullopt : std::optional<QString>(venta.value(0).toString());
    insertar(ctx, empresa, idVenta, idProducto, producto.value(0).toString(), cliente,
             monto.get<double>(), u"pendiente"_s, ahoraIso());
    // insertar does not return the id it made, so the row is found by its line. The check above
    // ruled out an earlier pending charge, which leaves just the new one to match.
    QSqlQuery q = ctx.sql(u"SELECT datos, estado, fecha_resolucion FROM cascos WHERE "
                          "id_venta = ? AND id_producto = ? AND estado = 'pendiente'"_s,
                          {idVenta, idProducto});
    q.next();
    return Respuesta::json(casco(q), 201);
}

// The shared end of both PUT routes: a pending charge moves once, to `estado`, and stays there. A
// second call, even with the same state, gets 409 and leaves the first resolution date untouched.
Respuesta resolver(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &u,
                   const QString &estado)
{
    const QString id = segmentoRuta(s, 1);
    const Json actual = leerCasco(ctx, id, u.idEmpresa);
    if (actual.value("estado", "") != "pendiente")
        throw ErrorDemo(409, u"El casco ya no está pendiente"_s);
    // The id alone is enough here because leerCasco has already tied it to the caller's company.
    ctx.sql(u"UPDATE cascos SET estado = ?, fecha_resolucion = ? WHERE id_casco = ?"_s,
            {estado, ahoraIso(), id});
    return Respuesta::json(leerCasco(ctx, id, u.idEmpresa));
}

// Reads the columns of kConsultaConfig by position. For a product without a setting the join
// leaves the last two NULL, which come out as false and 0.
Json configDe(QSqlQuery &q)
{
    const Json datos = parsearJson(q.value(2).toString().toUtf8());
    return Json{{"id_producto", aStd(q.value(0).toString())},
                {"nombre", aStd(q.value(1).toString())},
                {"sku", datos.value("sku", Json())},
                {"marca", datos.value("marca", Json())},
                {"precio_venta", datos.value("precio_venta", 0.0)},
                {"requiere_casco", q.value(3).toInt() == 1},
                {"monto_casco", q.value(4).isNull() ? 0.0 : q.value(4).toDouble()}};
}

// The LEFT JOIN keeps products that have no setting, so the list shows the whole catalog. It ends
// in an open WHERE: one caller adds an order, the other a second condition, whose value must be
// bound after the company.
const QString kConsultaConfig =
    u"SELECT p.id_producto, p.nombre, p.datos, c.requiere_casco, c.monto_casco FROM productos p "
    "LEFT JOIN cascos_config c ON c.id_producto = p.id_producto WHERE p.id_empresa = ?"_s;

void registrar(ContextoDemo &ctx)
{
    // The patterns are anchored and [^/]+ stops at a slash, so "/cascos/resumen/x" cannot match
    // the shorter "/cascos/x" route and the order of registration does not matter between them.
    ctx.protegida("GET", Ruta::regex(u"^/cascos/resumen/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return resumen(ctx, s, u); });
    ctx.protegida("GET", Ruta::regex(u"^/cascos/config/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      QSqlQuery q = ctx.sql(kConsultaConfig + u" ORDER BY p.nombre"_s, {empresa});
                      Json lista = Json::array();
                      while (q.next())
                          lista.push_back(configDe(q));
                      return Respuesta::json(lista);
                  });
    // Same path shape as the GET above, but here the last segment is a product; the company is the
    // caller's own.
    ctx.protegida("PUT", Ruta::regex(u"^/cascos/config/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString idProducto = segmentoRuta(s, 2);
                      const Json &cuerpo = cuerpoObjeto(s);
                      // Both fields are required on each call: an absent one reads as null and
                      // fails its type check.
                      const Json requiere = cuerpo.value("requiere_casco", Json());
                      const Json monto = cuerpo.value("monto_casco", Json());
                      if (!requiere.is_boolean())
                          return errorValidacion("requiere_casco",
                                                 u"Input should be a valid boolean"_s, "bool_type");
                      if (!monto.is_number() || monto.get<double>() < 0)
                          return errorValidacion("monto_casco",
                                                 u"Input should be a valid number"_s,
                                                 "float_parsing");
                      // Only a product of the caller's own company.
                      QSqlQuery existe = ctx.sql(u"SELECT 1 FROM productos WHERE id_producto = ? "
                                                 "AND id_empresa = ?"_s,
                                                 {idProducto, u.idEmpresa});
                      if (!existe.next())
                          throw ErrorDemo(404, u"Producto no encontrado"_s);
                      // Replaces the row whole. Turning the core off still stores the amount sent,
                      // and this route's replies show it, while anotarCascos reports 0 for such a
                      // product.
                      ctx.sql(u"INSERT OR REPLACE INTO cascos_config VALUES (?,?,?,?)"_s,
                              {idProducto, u.idEmpresa, requiere.get<bool>() ? 1 : 0,
                               monto.get<double>()});
                      // Read back through the listing's query, so the reply has the same shape as
                      // one of its items.
                      QSqlQuery q = ctx.sql(kConsultaConfig + u" AND p.id_producto = ?"_s,
                                            {u.idEmpresa, idProducto});
                      q.next();
                      return Respuesta::json(configDe(q));
                  });
    ctx.protegida("GET", Ruta::regex(u"^/cascos/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return listar(ctx, s, u); });
    ctx.protegida("POST", "/cascos",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return cobrar(ctx, s, u); });
    ctx.protegida("PUT", Ruta::regex(u"^/cascos/[^/]+/devolver$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return resolver(ctx, s, u, u"devuelto"_s);
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/cascos/[^/]+/marcar-perdido$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return resolver(ctx, s, u, u"perdido"_s);
                  });
}

// After the catalog and the sales it names.
const AltaModulo alta{ModuloDemo{"cascos", 37, crearTablas, sembrar, registrar}};

} // namespace rutas_cascos

// A condition for the WHERE of a query over `ventas`, which must keep that name because the
// subqueries refer to it. It has no placeholders, so the caller's bound values keep their
// positions. A sale with two core products, one charged, still meets it; it stops once both are
// charged. What counts as charged is the same as in cobrar: any state but "cancelado".
QString condicionCascoPendiente()
{
    return u"ventas.estado <> 'cancelada' AND EXISTS (SELECT 1 FROM json_each(ventas.datos, "
           "'$.detalles') d JOIN cascos_config c ON c.id_producto = json_extract(d.value, "
           "'$.id_producto') AND c.id_empresa = ventas.id_empresa WHERE c.requiere_casco = 1 "
           "AND NOT EXISTS (SELECT 1 FROM cascos k WHERE k.id_venta = ventas.id_venta AND "
           "k.id_producto = c.id_producto AND k.estado <> 'cancelado'))"_s;
}

// Adds three fields to each line of `venta` in place and writes nothing to the database. It needs
// the sale's id and company in the JSON, since the lookups go by them.
void anotarCascos(ContextoDemo &ctx, Json &venta)
{
    const QString empresa = deStd(venta.value("id_empresa", std::string()));
    const QString idVenta = deStd(venta.value("id_venta", std::string()));
    // A sale without a list of lines is left as it is.
    const auto detalles = venta.find("detalles");
    if (detalles == venta.end() || !detalles->is_array())
        return;
    for (Json &linea : *detalles) {
        const QString idProducto = deStd(linea.value("id_producto", std::string()));
        QSqlQuery config = ctx.sql(u"SELECT requiere_casco, monto_casco FROM cascos_config "
                                   "WHERE id_producto = ? AND id_empresa = ?"_s,
                                   {idProducto, empresa});
        // next() has to run first: it moves to the row, and the value can be read only if there is
        // one. No row means no core required.
        const bool requiere = config.next() && config.value(0).toInt() == 1;
        QSqlQuery cobrado = ctx.sql(u"SELECT 1 FROM cascos WHERE id_venta = ? AND id_producto = ? "
                                    "AND estado <> 'cancelado'"_s,
                                    {idVenta, idProducto});
        linea["requiere_casco"] = requiere;
        // The amount is read only when `requiere` is true, which also means the query stands on a
        // row. A product set to 350 gives 350; one that is switched off or has no setting gives 0.
        linea["monto_casco"] = requiere ? config.value(1).toDouble() : 0.0;
        // Does not depend on `requiere`: a line charged before the product's core was switched off
        // still shows as charged. The lookup is by sale and product, so two lines of the same
        // product share the answer.
        linea["ya_tiene_casco"] = cobrado.next();
    }
}

} // namespace tvx::demo
