// The reports page: the cash cut of a day, the profit and best sellers over a range, and the
// offline sales that sold more than the stock held. Read from the recorded sales, in the
// company's time zone.
#include "contexto_demo.h"
#include "libros_demo.h"
#include "ventas_falsas.h"

#include <QDateTime>
#include <QMap>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_reportes_pagina {

// The cut's row for cash received on accounts: it is in the drawer but is no income of the day.
const QString kAbonosEnEfectivo = u"Abonos en efectivo"_s;

void crearTablas(ContextoDemo &) {}

// Refunds can make an amount negative, and those round away from zero too: -10.126 gives -10.13.
double centavos(double monto)
{
    return std::round(monto * 100.0) / 100.0;
}

// The queries below take their day borders from this zone. A missing company or an unknown zone
// name falls back to UTC, so callers can use the result without checking it.
QTimeZone zonaDe(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT zona_horaria FROM empresas WHERE id_empresa = ?"_s, {idEmpresa});
    QTimeZone tz = q.next() ? QTimeZone(q.value(0).toString().toUtf8()) : QTimeZone();
    return tz.isValid() ? tz : QTimeZone::utc();
}

// A week of counter sales, so the cut, the profit and the best sellers have something to show.
// The oldest morning predates cost tracking (lines without cost), and two sales made offline sold
// a part the shelf no longer had, which leaves them to review.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    struct Producto
    {
        QString id;
        test::ProductoVendido vendido;
        // Written as costo_unitario on the seeded lines; 0 when the product has no precio_compra.
        double costo;
    };
    QList<Producto> productos;
    // Ordering by rowid makes the choice repeatable: the company's products 41 to 52.
    QSqlQuery q = ctx.sql(u"SELECT id_producto, nombre, datos FROM productos WHERE id_empresa = ? "
                          "ORDER BY rowid LIMIT 12 OFFSET 40"_s,
                          {empresa});
    while (q.next()) {
        const Json datos = parsearJson(q.value(2).toString().toUtf8());
        productos.append({q.value(0).toString(),
                          {q.value(1).toString(), datos.value("precio_venta", 100.0),
                           costoDeProducto(datos)},
                          datos.value("precio_compra", 0.0)});
    }
    // With fewer than 52 products the seed writes nothing at all, since the plans below count on
    // the full dozen.
    if (productos.size() < 12)
        return;
    QList<QPair<QString, QString>> clientes;
    q = ctx.sql(u"SELECT id_cliente, nombre FROM clientes WHERE id_empresa = ? ORDER BY rowid "
                "LIMIT 3"_s,
                {empresa});
    while (q.next())
        clientes.append({q.value(0).toString(), q.value(1).toString()});
    const QPair<QString, QString> vendedores[] = {
        {u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a02"_s, u"Jorge Ramírez"_s},
        {u"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01"_s, u"Laura Méndez"_s}};
    // Sold offline twice while the system still showed units on hand.
    const qsizetype agotado = productos.size() - 1;

    struct Plan
    {
        QDateTime instante;
        QList<QPair<qsizetype, int>> lineas; // product index, units
        // Days back from today: 6 is the oldest, 0 is today.
        int dia;
        bool sinConexion;
    };
    // A fixed seed repeats the same draws on each run. One generator serves both the plans and the
    // payments, so adding or removing a draw changes everything after it.
    QRandomGenerator azar(20261215);
    const QTimeZone tz = zonaDe(ctx, empresa);
    const QDateTime ahora = QDateTime::currentDateTimeUtc();
    const QDate hoy = ahora.toTimeZone(tz).date();
    QList<Plan> planes;
    for (int dia = 6; dia >= 0; --dia) {
        const int cuantas = 3 + int(azar.bounded(4));
        // With 3 to 6 sales a day a slot lasts 200 to 100 minutes, so the bound tramo - 5 below
        // stays positive.
        const int tramo = 600 / cuantas; // minutes of the 9:00 to 19:00 counter hours
        for (int k = 0; k < cuantas; ++k) {
            // Each sale falls in its own slot, which keeps the day's sales in time order. With 4
            // sales, slots last 150 minutes: k = 2 starts at minute 840 (14:00) and draws up to
            // 144 more, so it ends by 16:24, before the next slot at 16:30.
            const int minuto = 9 * 60 + k * tramo + int(azar.bounded(tramo - 5));
            // The counter time is local and stored as UTC. The second sale of yesterday and of the
            // day before is the offline one; it exists because a day has at least 3.
            Plan plan{QDateTime(hoy.addDays(-dia), QTime(minuto / 60, minuto % 60), tz).toUTC(),
                      {},
                      dia,
                      (dia == 1 || dia == 2) && k == 1};
            const int lineas = 1 + int(azar.bounded(3));
            for (int l = 0; l < lineas; ++l) {
                // The bound is exclusive, so this draws 0 to 10 and never agotado.
                const qsizetype indice = qsizetype(azar.bounded(int(agotado)));
                // A product drawn twice is skipped, so a sale may end with fewer lines than
                // planned, but never with none: the first draw finds the list empty.
                if (std::none_of(plan.lineas.cbegin(), plan.lineas.cend(),
                                 [indice](const auto &x) { return x.first == indice; }))
                    plan.lineas.append({indice, 1 + int(azar.bounded(4))});
            }
            if (plan.sinConexion)
                plan.lineas.append({agotado, 2});
            // Today's later slots may still lie ahead, and a sale in the future is dropped. Early
            // in the morning today has no sales.
            if (plan.instante <= ahora)
                planes.append(plan);
        }
    }

    ctx.enTransaccion([&] {
        // MAX over no rows is null, so COALESCE supplies 1000 and the first sale gets folio 1001.
        // The plans run from oldest to newest, so folios follow the dates.
        QSqlQuery ultimo = ctx.sql(u"SELECT COALESCE(MAX(folio), 1000) FROM ventas WHERE "
                                   "id_empresa = ?"_s,
                                   {empresa});
        ultimo.next();
        int folio = ultimo.value(0).toInt();
        for (const Plan &plan : planes) {
            // The payments have to be in the body before the sale is built, so their total is
            // summed here from the same prices.
            double total = 0;
            Json detalles = Json::array();
            for (const auto &[indice, unidades] : plan.lineas) {
                total += centavos(productos[indice].vendido.precio * unidades);
                detalles.push_back(
                    Json{{"id_producto", aStd(productos[indice].id)}, {"cantidad", unidades}});
            }
            total = centavos(total);
            Json pagos = Json::array();
            // Of the ten values, 0 to 4 pay in cash, 5 to 7 by card, 8 by transfer and 9 with cash
            // and card. A 9 on a total under 200 goes to transfer, because the split would give a
            // cash part of 0.
            const quint32 forma = azar.bounded(10);
            if (forma < 5) {
                // The customer hands over the next full hundred: 400 for a total of 350.50.
                const double billetes = std::ceil(total / 100.0) * 100.0;
                pagos.push_back(Json{
                    {"metodo_pago", "efectivo"}, {"monto", total}, {"monto_recibido", billetes}});
            } else if (forma < 8) {
                pagos.push_back(Json{{"metodo_pago", "tarjeta"}, {"monto", total}});
            } else if (forma < 9 || total < 200) {
                pagos.push_back(Json{{"metodo_pago", "transferencia"}, {"monto", total}});
            } else {
                // About half in cash, in whole hundreds: 750 gives floor(3.75) = 3, so 300 in cash
                // and 450 by card.
                const double efectivo = std::floor(total / 200.0) * 100.0;
                pagos.push_back(Json{{"metodo_pago", "efectivo"},
                                     {"monto", efectivo},
                                     {"monto_recibido", efectivo}});
                pagos.push_back(
                    Json{{"metodo_pago", "tarjeta"}, {"monto", centavos(total - efectivo)}});
            }
            const Json cuerpo{
                {"id_empresa", aStd(empresa)}, {"detalles", detalles}, {"pagos", pagos}};
            ++folio;
            // The instant is held in UTC and has to return to local time before it is compared
            // with 13:00. These sales get a null cost, which gives the reports their lines without
            // cost.
            const bool sinCosto =
                plan.dia == 6 && plan.instante.toTimeZone(tz).time() < QTime(13, 0);
            // The function that builds the sale asks for each product by id; the ids come from
            // productos, so the empty fallback is not reached here. The folio it is given is
            // replaced below.
            Json venta = test::crearVentaDesdeCuerpo(cuerpo, folio - 1000, [&](const QString &id) {
                for (const Producto &p : productos)
                    if (p.id == id)
                        return p.vendido;
                return test::ProductoVendido{};
            });
            // Matches lines by position, so the built sale must keep the lines in the order of
            // plan.lineas.
            for (qsizetype i = 0; i < plan.lineas.size(); ++i)
                venta["detalles"][size_t(i)]["costo_unitario"] =
                    sinCosto ? Json() : Json(productos[plan.lineas[i].first].costo);
            const auto &[idVendedor, vendedor] = vendedores[azar.bounded(2)];
            const bool conCliente = !clientes.isEmpty() && azar.bounded(3) == 0;
            // One branch is an element and the other a temporary, so the conditional yields a
            // copy, and the reference keeps it alive until the end of the pass. The index is drawn
            // only when there are customers, as bounded needs a positive bound.
            const auto &cliente = conCliente ? clientes[azar.bounded(int(clientes.size()))]
                                             : QPair<QString, QString>();
            const QString idVenta = nuevoUuid();
            const QString idLocal = plan.sinConexion ? nuevoUuid() : QString();
            // UTC text in ISO form sorts as time does, which ORDER BY fecha relies on.
            const QString fecha = plan.instante.toString(Qt::ISODate);
            // The JSON repeats what the row's columns hold. The queries filter on columns while
            // the reports take names, folio and date from the JSON, so both must be written with
            // the same values.
            venta["id_venta"] = aStd(idVenta);
            venta["folio"] = folio;
            venta["folio_display"] = aStd(u"V-%1"_s.arg(folio));
            venta["fecha_venta"] = aStd(fecha);
            venta["id_usuario"] = aStd(idVendedor);
            venta["nombre_usuario"] = aStd(vendedor);
            venta["id_cliente"] = conCliente ? Json(aStd(cliente.first)) : Json();
            venta["nombre_cliente"] = conCliente ? Json(aStd(cliente.second)) : Json();
            venta["id_venta_local"] = plan.sinConexion ? Json(aStd(idLocal)) : Json();
            // The column is the key of replayed posts; a seeded sale is never posted again.
            ctx.sql(u"INSERT INTO ventas VALUES (?,?,?,?,?,?,?,?,?,?)"_s,
                    {idVenta, empresa, QVariant(), folio, idVendedor,
                     conCliente ? QVariant(cliente.first) : QVariant(), fecha,
                     venta.at("total").get<double>(), u"completada"_s,
                     QString::fromUtf8(serializarJson(venta))});
        }
        // The inserts above leave productos untouched, so the shortage is set by hand. Any value
        // below zero makes ventasPorRevisar list the two offline sales.
        ctx.sql(u"UPDATE productos SET stock_actual = -2 WHERE id_producto = ?"_s,
                {productos[agotado].id});
    });
}

// A missing parameter reads as empty text, which is no valid date, so it ends in the same 422 as a
// malformed one. The message names the parameter.
QDate fechaParametro(const Solicitud &s, const QString &nombre)
{
    const QDate d = QDate::fromString(
        QUrlQuery(QString::fromUtf8(s.consultaCruda)).queryItemValue(nombre), Qt::ISODate);
    if (!d.isValid())
        throw ErrorDemo(422, u"Fecha inválida: "_s + nombre);
    return d;
}

// The entries of the local days [desde, hasta].
QList<Asiento> asientosDeDias(ContextoDemo &ctx, const QString &idEmpresa, const QTimeZone &tz,
                              QDate desde, QDate hasta)
{
    // The end is the midnight after hasta, so that day counts in full; with desde equal to hasta
    // the span is one local day.
    return asientosEntre(ctx, idEmpresa, QDateTime(desde, QTime(0, 0), tz),
                         QDateTime(hasta.addDays(1), QTime(0, 0), tz));
}

// How a sale of the cut stood when its day closed: "cancelada", "devuelta" (every unit came
// back) or "completada". What happened later belongs to a later cut.
QString estadoAlCierre(ContextoDemo &ctx, const Json &venta, const QDateTime &cierre)
{
    // The field may be absent or null in a sale that was not cancelled, so its type is tested
    // before the text is read.
    const auto cancelada = venta.find("fecha_cancelacion");
    if (cancelada != venta.end() && cancelada->is_string() &&
        QDateTime::fromString(deStd(cancelada->get<std::string>()), Qt::ISODate) < cierre)
        return u"cancelada"_s;
    const Json lineas = venta.value("detalles", Json::array());
    // any_of is false on an empty list, so without the first test a sale with no lines would go on
    // to the returns query.
    if (lineas.empty() || std::any_of(lineas.begin(), lineas.end(),
                                      [](const Json &l) { return unidadesNetas(l) > 0; }))
        return u"completada"_s;
    // unidadesNetas tells how the lines stand now, not at closing time, so the date of the last
    // return decides. If one of three units came back on the day and two the day after, that day's
    // cut still says "completada".
    QSqlQuery q = ctx.sql(u"SELECT MAX(fecha) FROM devoluciones WHERE id_venta = ?"_s,
                          {deStd(venta.value("id_venta", std::string()))});
    return q.next() && QDateTime::fromString(q.value(0).toString(), Qt::ISODate) < cierre
               ? u"devuelta"_s
               : u"completada"_s;
}

// The day's movements: its sales by method at what they took, then its refunds and credit notes
// (whichever day their sale was) in rows of their own, and the cash received on accounts. The
// cash rows and "Abonos en efectivo" add up to the drawer; the rest of the rows to the income.
Respuesta corteCaja(ContextoDemo &ctx, const QString &idEmpresa, QDate dia)
{
    const QTimeZone tz = zonaDe(ctx, idEmpresa);
    const QDateTime inicio(dia, QTime(0, 0), tz);
    const QDateTime cierre(dia.addDays(1), QTime(0, 0), tz);
    const QList<Asiento> asientos = asientosEntre(ctx, idEmpresa, inicio, cierre);
    const Abonos abonos = abonosEnEfectivoEntre(ctx, idEmpresa, inicio, cierre);
    double ingresos = 0;
    // Cash received on accounts starts the drawer's sum but not the income: a cash sale of 500 and
    // a payment of 200 on account give ingresos 500 and efectivo 700.
    double efectivo = abonos.efectivo;
    Desglose desglose;
    Json lista = Json::array();
    for (const Asiento &a : asientos) {
        ingresos += a.importe;
        efectivo += a.efectivo;
        desglose.sumar(a);
        // Refunds and credit notes have already changed the totals and the breakdown; only sales
        // go into the list, so its size serves as ventas_count.
        if (a.tipo != Asiento::Tipo::venta)
            continue;
        const Json &v = a.venta;
        Json metodos = Json::array();
        // A sale may have several rows with the same method; each name is listed once, in order of
        // first appearance.
        for (const FilaLibro &f : a.filas)
            if (std::find(metodos.begin(), metodos.end(), Json(aStd(f.metodo))) == metodos.end())
                metodos.push_back(aStd(f.metodo));
        Json productos = Json::array();
        for (const ProductoLibro &p : a.productos)
            productos.push_back(
                Json{{"nombre_producto", aStd(p.nombre)}, {"cantidad", p.unidades}});
        // The total shown is the entry's importe, the same figure added to the income above, and
        // not the total stored in the sale.
        lista.push_back(Json{{"id_venta", aStd(a.idVenta)},
                             {"folio_display", v.value("folio_display", std::string())},
                             {"hora", v.value("fecha_venta", std::string())},
                             {"nombre_cliente", v.value("nombre_cliente", Json())},
                             {"nombre_usuario", v.value("nombre_usuario", std::string())},
                             {"total", centavos(a.importe)},
                             {"estado", aStd(estadoAlCierre(ctx, v, cierre))},
                             {"metodos_pago", metodos},
                             {"productos", productos}});
    }
    Json filas = desglose.json();
    // Added after the breakdown is complete and marked "abono", so a reader can leave it out when
    // adding up the income. A day without such payments has no row.
    if (abonos.cuantos > 0)
        filas.push_back(Json{{"metodo_pago", aStd(kAbonosEnEfectivo)},
                             {"monto", abonos.efectivo},
                             {"cantidad", abonos.cuantos},
                             {"tipo", "abono"}});
    return Respuesta::json(Json{{"fecha", aStd(dia.toString(Qt::ISODate))},
                                {"ventas_count", lista.size()},
                                {"ingresos_total", centavos(ingresos)},
                                {"efectivo_esperado", centavos(efectivo)},
                                {"desglose_metodo_pago", filas},
                                {"ventas", lista}});
}

// Income and cost by the day they happened: a return or cancellation takes its units' income and
// cost off its own day. Lines without a cost count in the income only.
Respuesta utilidad(ContextoDemo &ctx, const QString &idEmpresa, QDate desde, QDate hasta)
{
    const QTimeZone tz = zonaDe(ctx, idEmpresa);
    struct Dia
    {
        double ingresos = 0, utilidad = 0;
        qint64 ventas = 0;
    };
    // QMap keeps its keys sorted, so the daily breakdown comes out in date order whatever the
    // order of the entries.
    QMap<QDate, Dia> dias;
    // Days without movements are inserted with zeros so they still appear. The limit of 400 bounds
    // the filling on a very long range; past it, a day appears only if an entry creates it below.
    for (QDate d = desde; d <= hasta && dias.size() < 400; d = d.addDays(1))
        dias.insert(d, Dia{});
    double ingresos = 0, costo = 0, utilidadTotal = 0;
    qint64 sinCosto = 0, cuenta = 0;
    for (const Asiento &a : asientosDeDias(ctx, idEmpresa, tz, desde, hasta)) {
        // The entry's local date picks the day, and operator[] creates it if it was not filled in
        // before.
        Dia &d = dias[a.fecha.toTimeZone(tz).date()];
        d.ingresos += a.importe;
        // For an income of 100, of which 60 has a known cost of 40, the profit is 20; the other 40
        // stays in the income alone.
        d.utilidad += a.importeConCosto - a.costo;
        ingresos += a.importe;
        costo += a.costo;
        utilidadTotal += a.importeConCosto - a.costo;
        sinCosto += a.lineasSinCosto;
        if (a.tipo == Asiento::Tipo::venta) {
            ++d.ventas;
            ++cuenta;
        }
    }
    Json desglose = Json::array();
    for (auto it = dias.cbegin(); it != dias.cend(); ++it)
        desglose.push_back(Json{{"fecha", aStd(it.key().toString(Qt::ISODate))},
                                {"ingresos", centavos(it->ingresos)},
                                {"utilidad", centavos(it->utilidad)},
                                {"ventas_count", it->ventas}});
    // The margin divides by the whole income, lines without cost included: a profit of 20 on 100
    // gives 20. It is null when refunds leave the income at zero or below. Days and totals are
    // rounded separately, so the days may differ from the totals by cents.
    return Respuesta::json(Json{
        {"fecha_inicio", aStd(desde.toString(Qt::ISODate))},
        {"fecha_fin", aStd(hasta.toString(Qt::ISODate))},
        {"ingresos_totales", centavos(ingresos)},
        {"costo_total", centavos(costo)},
        {"utilidad_bruta", centavos(utilidadTotal)},
        {"margen_pct", ingresos > 0 ? Json(centavos(utilidadTotal * 100.0 / ingresos)) : Json()},
        {"ventas_count", cuenta},
        {"lineas_sin_costo", sinCosto},
        {"desglose_diario", desglose}});
}

// Hands the entries of the range to masVendidos, as the dashboard does with its week, with the
// limit chosen by the request.
Respuesta productosTop(ContextoDemo &ctx, const QString &idEmpresa, QDate desde, QDate hasta,
                       int limite)
{
    return Respuesta::json(masVendidos(
        ctx, asientosDeDias(ctx, idEmpresa, zonaDe(ctx, idEmpresa), desde, hasta), limite));
}

// Sales that came from the offline queue and left one of their products below zero.
Respuesta ventasPorRevisar(ContextoDemo &ctx, const QString &idEmpresa)
{
    // json_extract gives SQL NULL both for a missing key and for a JSON null, so sales made online
    // drop out either way.
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? AND estado = "
                          "'completada' AND json_extract(datos, '$.id_venta_local') IS NOT NULL "
                          "ORDER BY fecha DESC"_s,
                          {idEmpresa});
    Json lista = Json::array();
    while (q.next()) {
        const Json v = parsearJson(q.value(0).toString().toUtf8());
        bool faltante = false;
        for (const Json &linea : v.value("detalles", Json::array())) {
            // This is the stock as it stands now, not at the time of the sale, so a sale leaves
            // the list once its products are back at zero or more.
            QSqlQuery s = ctx.sql(u"SELECT stock_actual FROM productos WHERE id_producto = ?"_s,
                                  {deStd(linea.value("id_producto", std::string()))});
            // Once one product is short the others are not read, and a product that no longer
            // exists does not count as short.
            faltante = faltante || (s.next() && s.value(0).toLongLong() < 0);
        }
        if (faltante)
            lista.push_back(Json{{"id_venta", v.value("id_venta", std::string())},
                                 {"folio_display", v.value("folio_display", std::string())},
                                 {"fecha_venta", v.value("fecha_venta", std::string())},
                                 {"nombre_cliente", v.value("nombre_cliente", Json())},
                                 {"nombre_usuario", v.value("nombre_usuario", std::string())},
                                 {"total", v.value("total", 0.0)}});
    }
    return Respuesta::json(lista);
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/reportes/corte-caja/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return corteCaja(ctx, usuario.idEmpresa, fechaParametro(s, u"fecha"_s));
                  });
    ctx.protegida("GET", Ruta::regex(u"^/reportes/utilidad/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      // Both dates are read before utilidad runs, so a bad one stops the request
                      // with its 422 before any entry is read. C++ leaves the order of arguments
                      // open, so with two bad dates either may be the one named.
                      return utilidad(ctx, usuario.idEmpresa, fechaParametro(s, u"fecha_inicio"_s),
                                      fechaParametro(s, u"fecha_fin"_s));
                  });
    ctx.protegida(
        "GET", Ruta::regex(u"^/reportes/productos-top/[^/]+$"_s),
        [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
            exigirEmpresa(usuario, segmentoRuta(s, 2));
            // Missing or non-numeric text converts to 0 and is raised to 1; a limit of 500 comes
            // down to 100.
            const int limite = std::clamp(
                QUrlQuery(QString::fromUtf8(s.consultaCruda)).queryItemValue(u"limit"_s).toInt(), 1,
                100);
            return productosTop(ctx, usuario.idEmpresa, fechaParametro(s, u"fecha_inicio"_s),
                                fechaParametro(s, u"fecha_fin"_s), limite);
        });
    ctx.protegida("GET", Ruta::regex(u"^/reportes/ventas-por-revisar/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      exigirEmpresa(usuario, segmentoRuta(s, 2));
                      return ventasPorRevisar(ctx, usuario.idEmpresa);
                  });
}

// Its week of sales comes before the returns' seed, which numbers every seeded sale by date.
const AltaModulo alta{ModuloDemo{"reportes_pagina", 32, crearTablas, sembrar, registrar}};

} // namespace rutas_reportes_pagina

} // namespace tvx::demo
