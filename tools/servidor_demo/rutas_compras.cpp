// Purchases: the history and the open orders (GET "/compras/{empresa}"), a direct purchase that
// raises stock at once (POST "/compras"), orders (POST "/compras/orden") received in parts
// (PUT "/compras/{id}/recibir") or cancelled while nothing arrived (PUT ".../cancelar"). A few
// purchases and two open orders are seeded.
#include "contexto_demo.h"
#include "libros_demo.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_compras {

// Keeps purchases and purchase orders as whole JSON documents in the compras table, with company,
// state and date copied into columns so SQL can filter and sort. Direct purchases and orders share
// a path: lineasNuevas checks and prices the lines, nuevaCompra builds the document and guardar
// writes it. A direct purchase is stored as "recibida" and raises stock in the same transaction.
// An order starts as "pendiente" with nothing received; recibirOrden raises stock as units arrive
// and moves it to "parcial" or "recibida", while cancelling is possible from "pendiente" alone.
double centavos(double monto)
{
    // Halves round away from zero: 6.375 becomes 637.5, then 638, then 6.38.
    return std::round(monto * 100.0) / 100.0;
}

// IF NOT EXISTS on both statements lets this run again over a filled database. The datos column
// holds the full document that the routes return; the others exist for lookups.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS compras ("
            "id_compra TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, estado TEXT NOT NULL,"
            "fecha TEXT NOT NULL, datos TEXT NOT NULL)"_s);
    // Matches the history query, which filters by company and sorts by date.
    ctx.sql(u"CREATE INDEX IF NOT EXISTS compras_empresa ON compras (id_empresa, fecha)"_s);
}

// Inserts a new row or rewrites an existing one. The estado column comes from the same JSON that
// goes into datos, so column and document agree. An update leaves id_empresa and fecha as first
// inserted, so a caller must not change those two in the document. A document lacking one of the
// keys read with at() throws before any SQL runs.
void guardar(ContextoDemo &ctx, const Json &compra, bool nueva)
{
    const QString id = deStd(compra.at("id_compra").get<std::string>());
    const QString estado = deStd(compra.at("estado").get<std::string>());
    const QString datos = QString::fromUtf8(serializarJson(compra));
    if (nueva)
        ctx.sql(u"INSERT INTO compras VALUES (?,?,?,?,?)"_s,
                {id, deStd(compra.at("id_empresa").get<std::string>()), estado,
                 deStd(compra.at("fecha_compra").get<std::string>()), datos});
    else
        ctx.sql(u"UPDATE compras SET estado = ?, datos = ? WHERE id_compra = ?"_s,
                {estado, datos, id});
}

// Numbers by counting the company's rows that carry the prefix, whatever their state, so a
// cancelled order keeps its number. With C-0001 and C-0002 stored the next is C-0003; OC-0001 is
// not counted, because LIKE 'C-%' has to match from the first character. Call it before the new
// purchase is saved, or that row counts too. Past 9999 the number simply grows to five digits.
QString siguienteFolio(ContextoDemo &ctx, const QString &empresa, const QString &prefijo)
{
    QSqlQuery q = ctx.sql(u"SELECT COUNT(*) FROM compras WHERE id_empresa = ? AND "
                          "json_extract(datos, '$.folio') LIKE ?"_s,
                          {empresa, QString(prefijo + u"-%"_s)});
    q.next();
    return prefijo + u'-' + QString::number(q.value(0).toLongLong() + 1).rightJustified(4, u'0');
}

// The product's name and current cost, or a 422 when it is not the company's.
std::pair<QString, Json> productoDe(ContextoDemo &ctx, const QString &empresa, const QString &id)
{
    // The company is part of the condition, so a product of another company gives the same 422 as
    // an unknown id.
    QSqlQuery q = ctx.sql(
        u"SELECT nombre, datos FROM productos WHERE id_producto = ? AND id_empresa = ?"_s,
        {id, empresa});
    if (!q.next())
        throw ErrorDemo(422, u"Producto no encontrado: "_s + id);
    // The second value is the whole product JSON, not just its cost; registrarCompra depends on
    // that when it changes one key and writes the rest back.
    return {q.value(0).toString(), parsearJson(q.value(1).toString().toUtf8())};
}

// Adds the units inside the UPDATE itself, with no earlier read of the stock, and records an
// "entrada" movement carrying the folio. Both steps use u.idEmpresa, so the product has to belong
// to the user's company. Callers run it inside their transaction, which ties the stock to the
// purchase that explains it.
void subirStock(ContextoDemo &ctx, const UsuarioDemo &u, const QString &idProducto, qint64 cantidad,
                const QString &folio)
{
    ctx.sql(u"UPDATE productos SET stock_actual = stock_actual + ? WHERE id_producto = ? AND "
            "id_empresa = ?"_s,
            {cantidad, idProducto, u.idEmpresa});
    registrarMovimiento(ctx, Movimiento{u.idEmpresa,
                                        idProducto,
                                        u.idUsuario,
                                        u.nombre,
                                        u"entrada"_s,
                                        cantidad,
                                        u"Compra "_s + folio,
                                        {},
                                        {}});
}

// The lines of a new purchase or order, checked and priced.
Json lineasNuevas(ContextoDemo &ctx, const QString &empresa, const QString &idCompra,
                  const Json &cuerpo, bool recibidas, double &total)
{
    // A missing key becomes an empty array, so it ends in the same 422 as an empty or wrongly
    // typed list.
    const Json detalles = cuerpo.value("detalles", Json::array());
    if (!detalles.is_array() || detalles.empty())
        throw ErrorDemo(422, u"Agrega al menos un producto"_s);
    Json lineas = Json::array();
    // An output parameter: it is reset here, so the caller's starting value does not matter.
    total = 0;
    for (const Json &d : detalles) {
        const QString idProducto = textoRequerido(d, "id_producto");
        // A quantity that yields no integer becomes 0 and a cost that yields no number becomes -1,
        // both chosen to fail the checks below instead of needing an error of their own.
        const qint64 cantidad = enteroDe(d.value("cantidad", Json())).value_or(0);
        const double costo = decimalDe(d.value("costo_unitario", Json())).value_or(-1);
        if (cantidad < 1)
            throw ErrorDemo(422, u"La cantidad debe ser mayor a 0"_s);
        if (costo <= 0)
            throw ErrorDemo(422, u"El costo debe ser mayor a 0"_s);
        const auto [nombre, datos] = productoDe(ctx, empresa, idProducto);
        // Rounded per line before adding, so the total matches the subtotals on show: 3 units at
        // 2.125 give 6.375, stored as 6.38, and two such lines add up to 12.76, not 12.75.
        const double subtotal = centavos(costo * double(cantidad));
        total += subtotal;
        // The name is copied from the catalogue into the document, so the history needs no join.
        // The new id_detalle_compra is what recibirOrden later matches arrivals against, and
        // cantidad_recibida starts full for a direct purchase or at 0 for an order.
        lineas.push_back(Json{{"id_detalle_compra", aStd(nuevoUuid())},
                              {"id_compra", aStd(idCompra)},
                              {"id_producto", aStd(idProducto)},
                              {"nombre_producto", aStd(nombre)},
                              {"cantidad", cantidad},
                              {"costo_unitario", costo},
                              {"subtotal", subtotal},
                              {"cantidad_recibida", recibidas ? cantidad : 0}});
    }
    // Adding doubles can leave a tail, as 0.1 + 0.2 does; this brings the sum back to whole
    // centavos.
    total = centavos(total);
    return lineas;
}

// Builds the document without saving it. Subtotal and total take the same figure, since no tax or
// discount is applied here. Supplier and reference arrive as Json so that either can be null.
Json nuevaCompra(const QString &id, const QString &empresa, const Json &proveedor,
                 const QString &usuario, const QString &folio, const char *estado, double total,
                 const Json &referencia, const QString &fecha, Json lineas)
{
    return Json{{"id_compra", aStd(id)},       {"id_empresa", aStd(empresa)},
                {"id_proveedor", proveedor},   {"id_usuario", aStd(usuario)},
                {"folio", aStd(folio)},        {"estado", estado},
                {"subtotal", total},           {"total", total},
                {"referencia", referencia},    {"observaciones", nullptr},
                {"fecha_compra", aStd(fecha)}, {"detalles", std::move(lineas)}};
}

// Seeds from the first products and suppliers by name, so both tables must be filled beforehand.
// It goes through guardar but not subirStock: the received units below neither change stock_actual
// nor leave movements.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    QList<QPair<QString, Json>> productos;
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, datos FROM productos WHERE id_empresa = ? "
                          "ORDER BY nombre LIMIT 6"_s,
                          {empresa});
    while (q.next()) {
        Json datos = parsearJson(q.value(2).toString().toUtf8());
        // The id and name come from columns; putting them into the JSON lets the loop below take a
        // whole line from one object.
        datos["id_producto"] = aStd(q.value(0).toString());
        datos["nombre"] = aStd(q.value(1).toString());
        productos.append({q.value(0).toString(), datos});
    }
    QStringList proveedores;
    QSqlQuery p = ctx.sql(
        u"SELECT id_proveedor FROM proveedores WHERE id_empresa = ? ORDER BY nombre LIMIT 2"_s,
        {empresa});
    while (p.next())
        proveedores.append(p.value(0).toString());
    // The seeds use product positions 0 to 3, so with fewer than four products nothing is seeded.
    if (productos.size() < 4)
        return;
    // A position beyond the suppliers found gives null, so the seed is still created, without a
    // supplier.
    const auto proveedor = [&](int i) -> Json {
        return i < proveedores.size() ? Json(aStd(proveedores.at(i))) : Json(nullptr);
    };
    struct Semilla
    {
        const char *id;
        const char *folio;
        const char *estado;
        int proveedor; // -1: none
        const char *referencia;
        double horas;
        // The received units must agree with estado, which is written by hand and not worked out
        // here. For example, 8 of 20 and 6 of 6 is "parcial", the state recibirOrden would also
        // reach.
        QList<std::tuple<int, qint64, qint64>> lineas; // product, units, received
    };
    const Semilla semillas[] = {
        {"compra-demo-1", "C-0001", "recibida", 0, "FAC-2291", 30, {{0, 12, 12}, {1, 4, 4}}},
        {"compra-demo-2", "C-0002", "recibida", -1, nullptr, 8, {{2, 6, 6}}},
        {"compra-demo-3", "OC-0001", "pendiente", 1, "COT-118", 5, {{3, 10, 0}, {0, 5, 0}}},
        {"compra-demo-4", "OC-0002", "parcial", 0, nullptr, 3, {{1, 20, 8}, {2, 6, 6}}},
    };
    for (const Semilla &s : semillas) {
        Json lineas = Json::array();
        double total = 0;
        for (const auto &[indice, cantidad, recibida] : s.lineas) {
            const Json &datos = productos.at(indice).second;
            // A product without a readable purchase price is costed at 1.0, so its line still has
            // an amount.
            const double costo = decimalDe(datos.value("precio_compra", Json(1.0))).value_or(1.0);
            const double subtotal = centavos(costo * double(cantidad));
            total += subtotal;
            lineas.push_back(Json{{"id_detalle_compra", aStd(nuevoUuid())},
                                  {"id_compra", s.id},
                                  {"id_producto", datos.at("id_producto")},
                                  {"nombre_producto", datos.at("nombre")},
                                  {"cantidad", cantidad},
                                  {"costo_unitario", costo},
                                  {"subtotal", subtotal},
                                  {"cantidad_recibida", recibida}});
        }
        // The ids are fixed and this is a plain INSERT, so it expects a table without these rows.
        guardar(ctx,
                nuevaCompra(QString::fromLatin1(s.id), empresa,
                            s.proveedor < 0 ? Json(nullptr) : proveedor(s.proveedor), u"demo"_s,
                            QString::fromLatin1(s.folio), s.estado, centavos(total),
                            s.referencia ? Json(s.referencia) : Json(nullptr),
                            haceHorasIso(s.horas), std::move(lineas)),
                true);
    }
}

// Returns a copy of the stored document; a change counts only once guardar writes it back. A
// purchase of another company gives the same 404 as one that does not exist.
Json leerCompra(ContextoDemo &ctx, const QString &id, const QString &empresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM compras WHERE id_compra = ? AND id_empresa = ?"_s,
                          {id, empresa});
    if (!q.next())
        throw ErrorDemo(404, u"Compra no encontrada"_s);
    return parsearJson(q.value(0).toString().toUtf8());
}

// Records goods that have already arrived: stock, optional sale prices, the purchase and an
// optional payable account, in one transaction. The supplier may be null unless generar_cxp is
// set, because the account needs somebody to owe.
Respuesta registrarCompra(ContextoDemo &ctx, const Json &cuerpo, const UsuarioDemo &u)
{
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    exigirEmpresa(u, empresa);
    const Json proveedor = cuerpo.value("id_proveedor", Json(nullptr));
    const bool cxp = cuerpo.value("generar_cxp", false);
    if (cxp && proveedor.is_null())
        throw ErrorDemo(422, u"Para generar la cuenta por pagar elige un proveedor"_s);
    // The type test comes first because get<std::string>() throws on a value that is not text; the
    // query then requires the supplier to be of this company.
    if (cxp && (!proveedor.is_string() ||
                !ctx.sql(u"SELECT 1 FROM proveedores WHERE id_proveedor = ? AND id_empresa = ?"_s,
                         {deStd(proveedor.get<std::string>()), empresa})
                     .next()))
        throw ErrorDemo(404, u"Proveedor no encontrado"_s);
    Json compra;
    ctx.enTransaccion([&] {
        const QString id = nuevoUuid();
        double total = 0;
        Json lineas = lineasNuevas(ctx, empresa, id, cuerpo, true, total);
        // Taken before guardar, as the count must not include this purchase, and before the loop,
        // since the stock movements quote the folio.
        const QString folio = siguienteFolio(ctx, empresa, u"C"_s);
        // One index serves both lists: lineasNuevas adds exactly one line per requested entry, in
        // the same order. The request is still needed because precio_venta_nuevo is not copied
        // into the lines.
        for (qsizetype i = 0; i < qsizetype(lineas.size()); ++i) {
            const Json &linea = lineas.at(i);
            const QString idProducto = deStd(linea.at("id_producto").get<std::string>());
            subirStock(ctx, u, idProducto, linea.at("cantidad").get<qint64>(), folio);
            const Json &pedido = cuerpo.at("detalles").at(i);
            // A price that is absent, unreadable, zero or negative leaves the current sale price
            // alone.
            if (const std::optional<double> precio =
                    decimalDe(pedido.value("precio_venta_nuevo", Json()));
                precio && *precio > 0) {
                // Read again for this line so that the other keys are written back as they stand
                // now. If a product is listed twice with new prices, the later one stays.
                Json datos = productoDe(ctx, empresa, idProducto).second;
                datos["precio_venta"] = *precio;
                ctx.sql(u"UPDATE productos SET datos = ? WHERE id_producto = ?"_s,
                        {QString::fromUtf8(serializarJson(datos)), idProducto});
            }
        }
        // The lines are moved into the document, so this has to follow the loop that reads them.
        compra =
            nuevaCompra(id, empresa, proveedor, u.idUsuario, folio, "recibida", total,
                        cuerpo.value("referencia", Json(nullptr)), ahoraIso(), std::move(lineas));
        guardar(ctx, compra, true);
        // Opened for the rounded total and linked by the purchase id; dias_credito falls back to
        // 30 when missing or unreadable.
        if (cxp)
            abrirCuenta(ctx, u"cxp"_s, empresa, deStd(proveedor.get<std::string>()), id,
                        u"Compra "_s + folio, total,
                        enteroDe(cuerpo.value("dias_credito", Json(30))).value_or(30));
    });
    // Stock and perhaps sale prices have changed, so the cached product list is dropped, after the
    // transaction has finished.
    ctx.olvidarCache(u"productos/"_s + empresa);
    return Respuesta::json(compra, 201);
}

// Unlike a direct purchase, an order must name a supplier. Its lines are stored with 0 received,
// and neither stock nor the product cache is touched until goods arrive.
Respuesta crearOrden(ContextoDemo &ctx, const Json &cuerpo, const UsuarioDemo &u)
{
    const QString empresa = textoRequerido(cuerpo, "id_empresa");
    exigirEmpresa(u, empresa);
    const QString proveedor = textoRequerido(cuerpo, "id_proveedor");
    Json orden;
    ctx.enTransaccion([&] {
        const QString id = nuevoUuid();
        double total = 0;
        Json lineas = lineasNuevas(ctx, empresa, id, cuerpo, false, total);
        orden = nuevaCompra(id, empresa, aStd(proveedor), u.idUsuario,
                            siguienteFolio(ctx, empresa, u"OC"_s), "pendiente", total,
                            cuerpo.value("referencia", Json(nullptr)), ahoraIso(),
                            std::move(lineas));
        guardar(ctx, orden, true);
    });
    return Respuesta::json(orden, 201);
}

// Takes the units arriving now, not a running total. A line with 8 of 20 received accepts 1 to 12
// more, and 12 completes it. Reading, checking and saving share one transaction.
Respuesta recibirOrden(ContextoDemo &ctx, const QString &id, const Json &cuerpo,
                       const UsuarioDemo &u)
{
    Json orden;
    ctx.enTransaccion([&] {
        orden = leerCompra(ctx, id, u.idEmpresa);
        const std::string estado = orden.value("estado", std::string());
        // Direct purchases are stored as "recibida", so they get this 409 too, like cancelled
        // orders.
        if (estado != "pendiente" && estado != "parcial")
            throw ErrorDemo(409, u"La orden ya no está abierta"_s);
        const Json llegadas = cuerpo.value("detalles", Json::array());
        if (!llegadas.is_array() || llegadas.empty())
            throw ErrorDemo(422, u"Indica al menos una cantidad a recibir"_s);
        for (const Json &llegada : llegadas) {
            const std::string idDetalle = aStd(textoRequerido(llegada, "id_detalle_compra"));
            const qint64 ahora =
                enteroDe(llegada.value("cantidad_recibida_ahora", Json())).value_or(0);
            bool hallada = false;
            // By reference, so the count changes inside orden. If the request repeats a line, the
            // second entry sees the first: from 8 of 20, two entries of 7 make 15 and then 22,
            // which is refused.
            for (Json &linea : orden["detalles"]) {
                if (linea.value("id_detalle_compra", std::string()) != idDetalle)
                    continue;
                hallada = true;
                const qint64 cantidad = linea.at("cantidad").get<qint64>();
                const qint64 recibida = linea.value("cantidad_recibida", qint64(0));
                if (ahora < 1 || recibida + ahora > cantidad)
                    throw ErrorDemo(422, u"Cantidad recibida inválida"_s);
                linea["cantidad_recibida"] = recibida + ahora;
                // Raises stock by this delivery alone; passing the accumulated count would add
                // earlier deliveries again.
                subirStock(ctx, u, deStd(linea.at("id_producto").get<std::string>()), ahora,
                           deStd(orden.value("folio", std::string())));
            }
            if (!hallada)
                throw ErrorDemo(422, u"Línea de la orden no encontrada"_s);
        }
        // Looks at all the order's lines, not just those in the request, so one line still short
        // keeps the order "parcial".
        bool completa = true;
        for (const Json &linea : orden["detalles"])
            completa = completa && linea.value("cantidad_recibida", qint64(0)) >=
                                       linea.at("cantidad").get<qint64>();
        orden["estado"] = completa ? "recibida" : "parcial";
        guardar(ctx, orden, false);
    });
    ctx.olvidarCache(u"productos/"_s + u.idEmpresa);
    return Respuesta::json(orden);
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida(
        "GET", Ruta::regex(u"^/compras/[^/]+$"_s), [&ctx](const Solicitud &s, const UsuarioDemo &u) {
            const QString empresa = segmentoRuta(s, 1);
            exigirEmpresa(u, empresa);
            // Without the parameter the limit is 50. Text that is not a number converts to 0 and
            // is raised to 1, and 9999 is cut to 500.
            const qint64 limite =
                qBound(qint64(1), s.valorConsulta(u"limit"_s).value_or(u"50"_s).toLongLong(),
                       qint64(500));
            const std::optional<QString> estado = s.valorConsulta(u"estado"_s);
            QSqlQuery q = estado ? ctx.sql(u"SELECT datos FROM compras WHERE id_empresa = ? AND "
                                           "estado = ? ORDER BY fecha DESC LIMIT ?"_s,
                                           {empresa, *estado, limite})
                                 : ctx.sql(u"SELECT datos FROM compras WHERE id_empresa = ? "
                                           "ORDER BY fecha DESC LIMIT ?"_s,
                                           {empresa, limite});
            return Respuesta::json(registrosDe(q));
        });
    ctx.protegida("POST", "/compras", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        return registrarCompra(ctx, cuerpoObjeto(s), u);
    });
    ctx.protegida("POST", "/compras/orden", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        return crearOrden(ctx, cuerpoObjeto(s), u);
    });
    ctx.protegida("PUT", Ruta::regex(u"^/compras/[^/]+/recibir$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return recibirOrden(ctx, segmentoRuta(s, 1), cuerpoObjeto(s), u);
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/compras/[^/]+/cancelar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      Json orden;
                      ctx.enTransaccion([&] {
                          orden = leerCompra(ctx, segmentoRuta(s, 1), u.idEmpresa);
                          // A "parcial" order has already raised stock, and nothing here takes it
                          // back, so it cannot be cancelled. A second cancellation is refused as
                          // well.
                          if (orden.value("estado", std::string()) != "pendiente")
                              throw ErrorDemo(
                                  409, u"Solo se puede cancelar una orden sin recepciones"_s);
                          orden["estado"] = "cancelada";
                          guardar(ctx, orden, false);
                      });
                      return Respuesta::json(orden);
                  });
}

// sembrar reads productos and proveedores, so this module has to be seeded after the ones that
// fill them; with an empty catalogue it adds no purchases.
const AltaModulo alta{ModuloDemo{"compras", 50, crearTablas, sembrar, registrar}};

} // namespace rutas_compras

} // namespace tvx::demo
