// Returns: whole-sale cancellation (PUT "/ventas/{id}/cancelar"), returns of some units
// (POST "/devoluciones") and the company's returns (GET "/devoluciones/{empresa}"). Both writes
// put the stock back. A few sales are seeded, one partly returned and one cancelled.
#include "contexto_demo.h"
#include "libros_demo.h"
#include "ventas_falsas.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_devoluciones {

// These are the refund methods that devolver accepts, compared letter by letter, so "Efectivo" is
// refused. The stored method can still differ from the requested one, because registrar switches
// to nota_credito when the whole amount goes to the account.
const char *const kMetodos[] = {"efectivo", "tarjeta", "transferencia", "nota_credito"};

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13. The
// money code applies it after each sum or subtraction so that binary fractions do not pile up and
// comparisons with zero stay reliable.
double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// The whole return lives as JSON in datos; the other columns repeat what the queries filter and
// sort by. IF NOT EXISTS lets this run again over a database that already has the table.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS devoluciones ("
            "id_devolucion TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, id_venta TEXT NOT NULL,"
            "fecha TEXT NOT NULL, datos TEXT NOT NULL)"_s);
    // Matches the listing route, which filters by company and sorts by date.
    ctx.sql(
        u"CREATE INDEX IF NOT EXISTS devoluciones_empresa ON devoluciones (id_empresa, fecha)"_s);
}

// Filtering by company as well as id makes another company's sale answer the same 404 as one that
// does not exist. The result is a parsed copy: changes to it reach the table only through
// guardarVenta.
Json leerVenta(ContextoDemo &ctx, const QString &idVenta, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_venta = ? AND id_empresa = ?"_s,
                          {idVenta, idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Venta no encontrada"_s);
    Json venta = parsearJson(q.value(0).toString().toUtf8());
    // A sale stored without a state counts as completed. Callers rely on this when they use
    // at("estado"), which would throw on a missing key.
    if (!venta.contains("estado"))
        venta["estado"] = "completada";
    return venta;
}

// Writes the state to its column and inside the JSON from the same value, so the two cannot drift
// apart. The update goes by sale id alone; the company was already checked when leerVenta loaded
// the sale.
void guardarVenta(ContextoDemo &ctx, const Json &venta)
{
    ctx.sql(u"UPDATE ventas SET estado = ?, datos = ? WHERE id_venta = ?"_s,
            {deStd(venta.at("estado").get<std::string>()), QString::fromUtf8(serializarJson(venta)),
             deStd(venta.at("id_venta").get<std::string>())});
}

// Who gives the units back, and the document the movement log names.
struct Regreso
{
    QString empresa;
    QString idUsuario;
    QString usuario;
    // "Devolución DEV-0001" for a return, "Cancelación V-1001" for a cancellation.
    QString referencia;
    // A return puts the sale's folio before the reason; a cancellation gives the reason alone.
    QString observaciones;
    QString fecha;
};

// Shared by returns and cancellations: raises the stock and logs the matching "entrada" movement.
// The two writes belong together, and both write routes reach this from inside enTransaccion.
void devolverStock(ContextoDemo &ctx, const Json &linea, qint64 cantidad, const Regreso &r)
{
    // A cancellation passes zero for a line that was fully returned before (2 sold - 2 returned),
    // and that must not log an empty movement.
    if (cantidad <= 0)
        return;
    const QString idProducto = deStd(linea.value("id_producto", std::string()));
    ctx.sql(u"UPDATE productos SET stock_actual = stock_actual + ? WHERE id_producto = ? AND "
            "id_empresa = ?"_s,
            {cantidad, idProducto, r.empresa});
    registrarMovimiento(ctx, Movimiento{r.empresa, idProducto, r.idUsuario, r.usuario, u"entrada"_s,
                                        cantidad, r.referencia, r.observaciones, r.fecha});
}

// Units of the line returned so far. A line that was never returned has no such field and counts
// as zero; registrar is what raises it.
qint64 devueltas(const Json &linea)
{
    return enteroDe(linea.value("cantidad_devuelta", Json(0))).value_or(0);
}

// Registers a return of `pedidos` (line id, units) on a sale already checked; the stock comes back.
Json registrar(ContextoDemo &ctx, Json &venta, const QList<QPair<QString, qint64>> &pedidos,
               const QString &metodo, const QString &motivo, const QString &idUsuario,
               const QString &usuario, const QString &empresa, const QString &fecha)
{
    // The next folio is the company's number of stored returns plus one: with 3 rows it is
    // DEV-0004. It has to be read before this return is inserted, and it counts on rows staying in
    // the table, since a deleted one would make a folio repeat. Four digits is a minimum width, so
    // 10000 gives DEV-10000.
    QSqlQuery n =
        ctx.sql(u"SELECT COUNT(*) + 1 FROM devoluciones WHERE id_empresa = ?"_s, {empresa});
    // COUNT gives one row even on an empty table, so there is no missing row to handle.
    n.next();
    const QString folio = u"DEV-%1"_s.arg(n.value(0).toInt(), 4, 10, QLatin1Char('0'));
    const QString folioVenta = deStd(venta.value("folio_display", std::string("—")));
    const Regreso regreso{
        empresa, idUsuario, usuario, u"Devolución "_s + folio, folioVenta + u": "_s + motivo,
        fecha};
    Json detalles = Json::array();
    double total = 0;
    // Each unit brings back its line's share of the sale after the whole-sale discount, and all
    // the returns together never more than the sale took.
    const QList<double> netos = test::importesNetos(venta);
    // The ceiling for this return: a sale of 300 with 120 already given back leaves 180. It is
    // worked out before this return is stored, and max keeps it from going below zero.
    double quedaPorDevolver = centavos(
        std::max(0.0, venta.value("total", 0.0) -
                          devueltoDeVenta(ctx, deStd(venta.value("id_venta", std::string())))));
    // Lines are matched by id, and the reference into venta makes the new count part of the sale
    // saved later. A line named twice is handled twice, each time from the updated count: 1 unit
    // and then 2 units see 0 and then 1 already returned, and leave two entries in the detail.
    for (const auto &[id, cantidad] : pedidos)
        for (qsizetype i = 0; i < qsizetype(venta["detalles"].size()); ++i)
            if (Json &linea = venta["detalles"][size_t(i)];
                deStd(linea.value("id_detalle", std::string())) == id) {
                // Read before the field is raised, because montoDeDevolucion takes the units
                // returned before this request apart from the ones being returned now.
                const qint64 antes = devueltas(linea);
                linea["cantidad_devuelta"] = antes + cantidad;
                // The line's own amount unless the ceiling is lower: with 33.33 left and 33.34
                // computed, 33.33 is given. The position i ties each net amount to its line, so
                // netos and detalles must keep the same order.
                const double monto = std::min(
                    quedaPorDevolver,
                    test::montoDeDevolucion(netos.value(i), linea.value("cantidad", qint64(0)),
                                            antes, cantidad));
                // Lowering the ceiling line by line makes the limit hold for the request as a
                // whole and not just for each line.
                quedaPorDevolver = centavos(quedaPorDevolver - monto);
                total += monto;
                // A missing product id or name is stored as null. The amount is kept per line, so
                // the detail adds up to monto_total.
                detalles.push_back(Json{{"id_detalle_devolucion", aStd(nuevoUuid())},
                                        {"id_detalle_venta", linea.at("id_detalle")},
                                        {"id_producto", linea.value("id_producto", Json())},
                                        {"nombre_producto", linea.value("nombre_producto", Json())},
                                        {"cantidad", cantidad},
                                        {"monto", monto}});
                devolverStock(ctx, linea, cantidad, regreso);
            }
    total = centavos(total);
    // A credit sale's return first lowers what the customer still owes, as a credit note on the
    // account (which keeps what was sold); only the rest goes back.
    double aCuenta = 0;
    // The pair holds the account's id and what is still owed on it. With 100 returned and 60 owed,
    // 60 goes to the account and 40 back to the customer; with 250 owed, all 100 goes to the
    // account.
    if (const auto cuenta = cuentaAbiertaDeVenta(ctx, venta)) {
        aCuenta = std::min(total, cuenta->second);
        if (aCuenta > 0)
            ctx.sql(u"INSERT INTO pagos_saldo VALUES (?,?,?,?,?,?,?)"_s,
                    {QString(u"nc-"_s + nuevoUuid()), cuenta->first, aCuenta,
                     kMetodoNotaCredito.toString(), QString(u"Devolución "_s + folio), fecha,
                     idUsuario});
    }
    const double reembolsado = centavos(total - aCuenta);
    // When nothing is left to hand back, the requested method would name a refund that did not
    // happen, so the return is recorded as a credit note. A partial credit keeps the requested
    // method for the rest.
    const QString metodoFinal = aCuenta > 0 && reembolsado <= 0 ? u"nota_credito"_s : metodo;
    const QString id = nuevoUuid();
    // monto_total is the sum of monto_a_cuenta and monto_reembolsado; readers that need the money
    // actually handed back must use the latter.
    Json devolucion{{"id_devolucion", aStd(id)},
                    {"id_venta", venta.at("id_venta")},
                    {"id_usuario", aStd(idUsuario)},
                    {"folio", aStd(folio)},
                    {"folio_venta", venta.value("folio_display", Json("—"))},
                    {"nombre_usuario", aStd(usuario)},
                    {"motivo", aStd(motivo)},
                    {"monto_total", total},
                    {"monto_a_cuenta", aCuenta},
                    {"monto_reembolsado", reembolsado},
                    {"metodo_reembolso", aStd(metodoFinal)},
                    {"estado", "completada"},
                    {"fecha", aStd(fecha)},
                    {"detalles", detalles}};
    // Stores the raised cantidad_devuelta counts. Without this the next request would find the
    // same units still returnable.
    guardarVenta(ctx, venta);
    // Values go in by position, in the column order of crearTablas, so a new column there has to
    // be added here too.
    ctx.sql(u"INSERT INTO devoluciones VALUES (?,?,?,?,?)"_s,
            {id, empresa, deStd(venta.at("id_venta").get<std::string>()), fecha,
             QString::fromUtf8(serializarJson(devolucion))});
    return devolucion;
}

// Folios follow the sales' dates, as a counter hands them out.
void numerarPorFecha(ContextoDemo &ctx, const QString &empresa)
{
    // Sales with the same date keep their insertion order through rowid, so the numbering is
    // repeatable.
    QSqlQuery q = ctx.sql(
        u"SELECT id_venta FROM ventas WHERE id_empresa = ? ORDER BY fecha, rowid"_s, {empresa});
    // The ids are collected first so that the table is not updated while the query over it is
    // still being read.
    QStringList ids;
    while (q.next())
        ids.append(q.value(0).toString());
    for (qsizetype i = 0; i < ids.size(); ++i) {
        // The oldest sale gets 1001, the next 1002, and so on without gaps.
        const int folio = 1001 + int(i);
        // The folio is kept in its own column and twice in the JSON, as a number and as "V-1001";
        // one statement changes all three together.
        ctx.sql(u"UPDATE ventas SET folio = ?, datos = json_set(datos, '$.folio', ?, "
                "'$.folio_display', ?) WHERE id_venta = ?"_s,
                {folio, folio, u"V-%1"_s.arg(folio), ids[i]});
    }
}

// Inserts three sales, renumbers all the company's sales, and only then registers the return and
// the cancellation, because the return copies the sale's folio into its own record and into the
// stock movement.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    QList<QPair<QString, test::ProductoVendido>> productos;
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, datos FROM productos WHERE id_empresa = ? "
                          "ORDER BY rowid LIMIT 4"_s,
                          {empresa});
    while (q.next()) {
        const Json datos = parsearJson(q.value(2).toString().toUtf8());
        productos.append(
            {q.value(0).toString(),
             {q.value(1).toString(), datos.value("precio_venta", 100.0), costoDeProducto(datos)}});
    }
    // The seeds below use product positions 0 to 3, so with fewer than four products nothing is
    // seeded here.
    if (productos.size() < 4)
        return;
    // Lookup handed to crearVentaDesdeCuerpo, which prices the lines with it. An unknown id gives
    // a default ProductoVendido instead of failing.
    const auto producto = [&productos](const QString &id) {
        for (const auto &[idProducto, vendido] : productos)
            if (idProducto == id)
                return vendido;
        return test::ProductoVendido{};
    };
    struct Semilla
    {
        QList<QPair<int, int>> lineas; // product index, units
        // Counted back from the moment of seeding, so the demo data looks recent whenever it is
        // created.
        int horasAtras;
        // Null means a sale with no named customer, stored as JSON null.
        const char *cliente;
        const char *metodo;
    };
    // The order matters: further down, position 0 receives the partial return and position 2 is
    // cancelled. The first one sells 4 units of product 0 and 2 of product 1, two hours ago.
    const Semilla semillas[] = {{{{0, 4}, {1, 2}}, 2, "Taller Mecánico Ruiz", "tarjeta"},
                                {{{2, 1}}, 26, nullptr, "efectivo"},
                                {{{3, 2}, {0, 1}}, 75, "Transportes del Bajío", "efectivo"}};
    const QString cajero = u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a02"_s;
    QList<QString> ids;
    int orden = 0;
    for (const Semilla &s : semillas) {
        Json detalles = Json::array();
        for (const auto &[indice, unidades] : s.lineas)
            detalles.push_back(
                Json{{"id_producto", aStd(productos[indice].first)}, {"cantidad", unidades}});
        const Json cuerpo{{"id_empresa", aStd(empresa)}, {"detalles", detalles}};
        Json venta = test::crearVentaDesdeCuerpo(cuerpo, ++orden, producto);
        const QString fecha =
            QDateTime::currentDateTimeUtc().addSecs(-3600 * s.horasAtras).toString(Qt::ISODate);
        const Json total = venta.at("total");
        venta["id_venta"] = aStd(nuevoUuid());
        // The seeded week numbered its lines by its own order: these must not repeat them.
        for (Json &linea : venta["detalles"])
            linea["id_detalle"] = aStd(nuevoUuid());
        venta["fecha_venta"] = aStd(fecha);
        venta["nombre_usuario"] = "Jorge Ramírez";
        venta["id_usuario"] = aStd(cajero);
        venta["nombre_cliente"] = s.cliente ? Json(s.cliente) : Json();
        // One payment covers the whole total. Only cash records an amount received, equal to the
        // total, which is why the change is zero; other methods store null there.
        venta["pagos"] = Json::array(
            {Json{{"id_pago", aStd(nuevoUuid())},
                  {"metodo_pago", s.metodo},
                  {"monto", total},
                  {"monto_recibido", s.metodo == std::string_view("efectivo") ? total : Json()},
                  {"cambio", 0.0}}});
        // Numbered below, with the rest of the seeded sales.
        ctx.sql(u"INSERT INTO ventas VALUES (?,?,?,0,?,?,?,?,?,?)"_s,
                {deStd(venta.at("id_venta").get<std::string>()), empresa, QVariant(), cajero,
                 QVariant(), fecha, total.get<double>(), u"completada"_s,
                 QString::fromUtf8(serializarJson(venta))});
        ids.append(deStd(venta.at("id_venta").get<std::string>()));
    }
    numerarPorFecha(ctx, empresa);
    // The sales are read again because numerarPorFecha changed their stored JSON. Saving the
    // copies built above would write them back without their new folios.
    QList<Json> ventas;
    for (const QString &id : ids)
        ventas.append(leerVenta(ctx, id, empresa));
    // The first sale has one unit back already; the last one was cancelled.
    registrar(ctx, ventas[0],
              {{deStd(ventas[0].at("detalles")[0].at("id_detalle").get<std::string>()), 1}},
              u"tarjeta"_s, u"Pieza equivocada"_s, cajero, u"Jorge Ramírez"_s, empresa,
              QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate));
    // The fields that cancelar would write are set by hand, since there is no request to pass it.
    // The sale was paid in cash, so its full total is refunded in cash.
    ventas[2]["estado"] = "cancelada";
    ventas[2]["motivo_cancelacion"] = "El cliente ya no quiso las piezas";
    ventas[2]["reembolso_cancelacion"] = Json{{"efectivo", ventas[2].at("total")}};
    ventas[2]["monto_cancelado"] = ventas[2].at("total");
    // 74 hours ago, one hour after the sale itself, which was dated 75 hours back.
    ventas[2]["fecha_cancelacion"] =
        aStd(QDateTime::currentDateTimeUtc().addSecs(-3600 * 74).toString(Qt::ISODate));
    guardarVenta(ctx, ventas[2]);
}

// What a cancellation gives back, by method, of the `monto` the sale still held: only what the
// returns did not give back yet, nothing of what is still owed on the sale's receivable (which
// is cancelled instead), and never more money than the sale took. It goes back the ways the sale
// was paid; what was paid on the account goes back the way it came in.
Json reembolsoDeCancelacion(ContextoDemo &ctx, const Json &venta, double monto)
{
    const QString idVenta = deStd(venta.at("id_venta").get<std::string>());
    // Stays zero when the sale has no open account, and then nothing is held back from the refund.
    double abierto = 0;
    if (const auto cuenta = cuentaAbiertaDeVenta(ctx, venta)) {
        abierto = cuenta->second;
        // The balance has already been read into abierto, so closing the account here does not
        // change the sums below.
        ctx.sql(u"UPDATE cuentas_saldo SET cancelada = 1 WHERE id = ?"_s, {cuenta->first});
    }
    QList<QPair<QString, double>> abonos;
    // Money really taken in for this sale: payments on the account plus payments on the sale, less
    // what earlier returns handed back.
    double tomado = 0;
    if (const Json cuenta = venta.value("id_cuenta_cobrar", Json()); cuenta.is_string()) {
        // Credit notes are left out because they lower the debt without money coming in. Payments
        // are read oldest first, the order in which they are later given back.
        QSqlQuery p = ctx.sql(u"SELECT metodo_pago, monto FROM pagos_saldo WHERE id_cuenta = ? "
                              "AND metodo_pago <> ? ORDER BY fecha_pago"_s,
                              {deStd(cuenta.get<std::string>()), kMetodoNotaCredito.toString()});
        while (p.next()) {
            abonos.append({p.value(0).toString(), p.value(1).toDouble()});
            tomado += p.value(1).toDouble();
        }
    }
    const QList<Reembolso> reembolsos = reembolsosDeVenta(ctx, idVenta);
    for (const Json &pago : venta.value("pagos", Json::array()))
        tomado += pago.value("monto", 0.0);
    for (const Reembolso &r : reembolsos)
        tomado -= r.reembolsado;
    // With 500 still held, 200 of it owed and 350 taken in, 300 goes back; had only 250 been taken
    // in, 250 would. If more is owed than held, the result is zero. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    double porDevolver =
        centavos(std::clamp(monto - abierto, 0.0, std::max(0.0, centavos(tomado))));
    Json reembolso = Json::object();
    // Gives back through one method at most `hasta`, and at most what remains. With 300 to return,
    // 200 paid in cash and 250 by card, cash gets 200 and the card 100. It adds to the method's
    // earlier amount because the same method may appear both in the sale and on the account.
    const auto devolver = [&](const QString &metodo, double hasta) {
        const double parte = centavos(std::min(hasta, porDevolver));
        if (parte <= 0)
            return;
        reembolso[aStd(metodo)] = centavos(reembolso.value(aStd(metodo), 0.0) + parte);
        porDevolver = centavos(porDevolver - parte);
    };
    // The sale's own payments go first. The part sold on credit is skipped, as no money came in
    // for it.
    for (const auto &[metodo, ingreso] : ingresosPorMetodo(venta, reembolsos))
        if (metodo != kMetodoCredito)
            devolver(metodo, ingreso);
    for (const auto &[metodo, abonado] : std::as_const(abonos))
        devolver(metodo, abonado);
    // Whatever the limits above left unassigned goes to the method of the oldest account payment.
    if (!abonos.isEmpty())
        devolver(abonos.first().first, porDevolver);
    return reembolso;
}

// The reason is checked before the database is touched; the remaining checks and all the writes
// share one transaction, with the checks first.
Respuesta cancelar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    const Json *motivo = s.json && s.json->is_object() && s.json->contains("motivo")
                             ? &s.json->at("motivo")
                             : nullptr;
    // A reason made only of spaces counts as missing.
    if (!motivo || !motivo->is_string() || deStd(motivo->get<std::string>()).trimmed().isEmpty())
        return errorValidacion("motivo", u"Field required"_s, "missing");
    // Declared outside the lambda because the response is built from it after the transaction
    // ends.
    Json venta;
    ctx.enTransaccion([&] {
        venta = leerVenta(ctx, segmentoRuta(s, 1), usuario.idEmpresa);
        // Cancelling a second time would put the same units back into stock again.
        if (venta.at("estado") == Json("cancelada"))
            throw ErrorDemo(400, u"La venta ya está cancelada"_s);
        // Its stamped invoice would stand for a sale that no longer exists.
        QSqlQuery factura =
            ctx.sql(u"SELECT json_extract(datos, '$.serie'), json_extract(datos, '$.folio') FROM "
                    "facturas WHERE id_venta = ? AND json_extract(datos, '$.estado') = 'timbrada' "
                    "ORDER BY fecha LIMIT 1"_s,
                    {segmentoRuta(s, 1)});
        if (factura.next())
            throw ErrorDemo(409, u"La venta tiene la factura %1-%2 timbrada: cancélala primero en "
                                 "Facturación."_s.arg(factura.value(0).toString(),
                                                      factura.value(1).toString()));
        const Json &lineas = venta.at("detalles");
        // all_of is also true for an empty list, so a sale with no lines gets this answer too.
        if (std::all_of(lineas.begin(), lineas.end(),
                        [](const Json &l) { return unidadesNetas(l) == 0; }))
            throw ErrorDemo(422, u"La venta ya fue devuelta por completo: no queda nada que "
                                 "cancelar."_s);
        // What the sale still held is what the cancellation takes off the books today.
        const double monto =
            centavos(std::min(totalNeto(venta), venta.value("total", 0.0) -
                                                    devueltoDeVenta(ctx, segmentoRuta(s, 1))));
        // The stored figure is floored at zero, while the refund below receives monto as it is and
        // applies its own limits.
        venta["monto_cancelado"] = std::max(0.0, monto);
        venta["reembolso_cancelacion"] = reembolsoDeCancelacion(ctx, venta, monto);
        venta["fecha_cancelacion"] = aStd(ahoraIso());
        const QString folio = deStd(venta.value("folio_display", std::string("—")));
        const Regreso regreso{usuario.idEmpresa,
                              usuario.idUsuario,
                              usuario.nombre,
                              u"Cancelación "_s + folio,
                              deStd(motivo->get<std::string>()),
                              ahoraIso()};
        // Only units not yet returned go back: a line of 4 with 1 returned adds 3.
        for (const Json &linea : venta.at("detalles"))
            devolverStock(ctx, linea, linea.value("cantidad", qint64(0)) - devueltas(linea),
                          regreso);
        venta["estado"] = "cancelada";
        venta["motivo_cancelacion"] = *motivo;
        guardarVenta(ctx, venta);
    });
    // The stock figures have changed, so the cached entry for the company's products is dropped
    // once the transaction is over.
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    return Respuesta::json(venta);
}

// Works in three stages: the shape of the body, then the sale's state and remaining units inside
// the transaction, then registrar, which does the writing and trusts the quantities it is given.
Respuesta devolver(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    if (!s.json || !s.json->is_object())
        return Respuesta::error(422, u"El cuerpo debe ser un objeto JSON"_s);
    const Json &cuerpo = *s.json;
    // Missing keys and values that are not text both come back empty, so an id_venta sent as a
    // number is reported as missing.
    const auto textoDe = [&cuerpo](const char *clave) {
        const auto it = cuerpo.find(clave);
        return it != cuerpo.end() && it->is_string() ? deStd(it->get<std::string>()) : QString();
    };
    const QString metodo = textoDe("metodo_reembolso");
    const QString motivo = textoDe("motivo").trimmed();
    if (textoDe("id_venta").isEmpty())
        return errorValidacion("id_venta", u"Field required"_s, "missing");
    if (motivo.isEmpty())
        return errorValidacion("motivo", u"Field required"_s, "missing");
    if (std::none_of(std::begin(kMetodos), std::end(kMetodos),
                     [&metodo](const char *m) { return metodo == QLatin1StringView(m); }))
        return errorValidacion("metodo_reembolso", u"Método de reembolso inválido"_s, "enum");
    // The company is optional in the body. When present it must pass exigirEmpresa, but the
    // queries use the signed-in user's company in either case.
    if (const QString empresa = textoDe("id_empresa"); !empresa.isEmpty())
        exigirEmpresa(usuario, empresa);
    const auto it = cuerpo.find("detalles");
    if (it == cuerpo.end() || !it->is_array() || it->empty())
        return errorValidacion("detalles", u"La devolución no tiene líneas"_s, "too_short");
    QList<QPair<QString, qint64>> pedidos;
    for (const Json &pedido : *it) {
        // An entry that is not an object yields end() for both fields and so falls into the same
        // error as one with fields missing.
        const auto id = pedido.is_object() ? pedido.find("id_detalle_venta") : pedido.end();
        const auto cantidad = pedido.is_object() ? pedido.find("cantidad") : pedido.end();
        // Quantities such as 0, -1, 1.5 or "2" are refused here, so later steps can count on whole
        // units of at least one.
        if (id == pedido.end() || !id->is_string() || cantidad == pedido.end() ||
            !cantidad->is_number_integer() || cantidad->get<qint64>() < 1)
            return errorValidacion("detalles", u"Cada línea lleva id_detalle_venta y cantidad"_s,
                                   "value_error");
        pedidos.append({deStd(id->get<std::string>()), cantidad->get<qint64>()});
    }

    Json devolucion;
    ctx.enTransaccion([&] {
        Json venta = leerVenta(ctx, textoDe("id_venta"), usuario.idEmpresa);
        if (venta.at("estado") == Json("cancelada"))
            throw ErrorDemo(400, u"La venta está cancelada"_s);
        // A line named twice counts once with both amounts.
        QHash<QString, qint64> pedidas;
        // Every requested line is checked before registrar changes anything. The running sum
        // catches repeats: for a line with 3 units left asked for as 2 and 2, the first passes and
        // the second fails with 4 > 3.
        for (const auto &[id, cantidad] : pedidos) {
            const qint64 cantidadPedida = pedidas[id] += cantidad;
            const Json *linea = nullptr;
            for (const Json &l : venta.at("detalles"))
                if (deStd(l.value("id_detalle", std::string())) == id)
                    linea = &l;
            if (!linea)
                throw ErrorDemo(404, u"Línea de venta no encontrada"_s);
            const qint64 quedan = linea->value("cantidad", qint64(0)) - devueltas(*linea);
            if (cantidadPedida > quedan)
                throw ErrorDemo(
                    422, quedan > 0 ? u"Solo quedan %1 piezas por devolver de %2"_s.arg(quedan).arg(
                                          deStd(linea->value("nombre_producto", std::string())))
                                    : u"Ya no hay piezas por devolver"_s);
        }
        // The list goes on with its repeats unmerged; registrar copes with them because it rereads
        // the returned count each time.
        devolucion = registrar(ctx, venta, pedidos, metodo, motivo, usuario.idUsuario,
                               usuario.nombre, usuario.idEmpresa, ahoraIso());
    });
    ctx.olvidarCache(u"productos/"_s + usuario.idEmpresa);
    return Respuesta::json(devolucion, 201);
}

// The handlers keep a reference to ctx, so it must outlive the registered routes. The patterns are
// anchored and take a single path segment as the id.
void registrarRutas(ContextoDemo &ctx)
{
    ctx.protegida("PUT", Ruta::regex(u"^/ventas/[^/]+/cancelar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return cancelar(ctx, s, u); });
    ctx.protegida("POST", "/devoluciones",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return devolver(ctx, s, u); });
    ctx.protegida("GET", Ruta::regex(u"^/devoluciones/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 1);
                      // Must come before the query, because the company is taken from the path and
                      // not from the signed-in user.
                      exigirEmpresa(u, empresa);
                      QSqlQuery q = ctx.sql(u"SELECT datos FROM devoluciones WHERE id_empresa = ? "
                                            "ORDER BY fecha DESC"_s,
                                            {empresa});
                      return Respuesta::json(registrosDe(q));
                  });
}

// A namespace-scope object, constructed without a call from this code. It carries the module's
// name and its functions for tables, seeding and routes.
const AltaModulo alta{ModuloDemo{"devoluciones", 35, crearTablas, sembrar, registrarRutas}};

} // namespace rutas_devoluciones

} // namespace tvx::demo
