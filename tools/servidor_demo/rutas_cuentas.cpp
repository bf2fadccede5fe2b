// Accounts receivable and payable: the lists, the summaries, new accounts by hand and payments.
// Balances and states are worked out from the payments at every read, as the real server does.
#include "contexto_demo.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_cuentas {

// What tells the two ledgers apart in the store and on the wire.
struct Ledger
{
    const char *recurso;       // "cxc" or "cxp"
    const char *claveCuenta;   // id_cuenta / id_cuenta_pagar
    const char *claveParte;    // id_cliente / id_proveedor
    const char *claveOrigen;   // id_venta / id_compra
    const char *clavePago;     // id_pago_cxc / id_pago_cxp
    const char *accionPago;    // abonar / pagar
    const char *tablaPartes;   // clientes / proveedores
    const char *columnaParte;  // id_cliente / id_proveedor
    const char *claveTotal;    // cartera_total / pasivo_total
    const char *claveMes;      // cobrado_mes / pagado_mes
};

// Filled by position, and every field is a const char *, so two swapped entries would still
// compile. claveParte is a JSON key and columnaParte a column name, even where their texts match.
const Ledger kCxC{"cxc",      "id_cuenta", "id_cliente",  "id_venta",      "id_pago_cxc",
                  "abonar",   "clientes",  "id_cliente",  "cartera_total", "cobrado_mes"};
const Ledger kCxP{"cxp",      "id_cuenta_pagar", "id_proveedor", "id_compra",    "id_pago_cxp",
                  "pagar",    "proveedores",     "id_proveedor", "pasivo_total", "pagado_mes"};

// Both ledgers share these tables. A payment names only its account, not the ledger, which works
// because the account id is the primary key across both.
void crearTablas(ContextoDemo &ctx)
{
    // Dates are kept as ISO text. Sorting by them in SQL is sorting text, so all rows need the
    // same format and time zone.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS cuentas_saldo ("
            "id TEXT PRIMARY KEY, ledger TEXT NOT NULL, id_empresa TEXT NOT NULL,"
            "id_parte TEXT NOT NULL, id_origen TEXT, concepto TEXT NOT NULL,"
            "monto_original REAL NOT NULL, fecha_emision TEXT NOT NULL,"
            "fecha_vencimiento TEXT NOT NULL, notas TEXT, cancelada INTEGER NOT NULL DEFAULT 0)"_s);
    ctx.sql(u"CREATE TABLE IF NOT EXISTS pagos_saldo ("
            "id TEXT PRIMARY KEY, id_cuenta TEXT NOT NULL, monto REAL NOT NULL,"
            "metodo_pago TEXT NOT NULL, referencia TEXT, fecha_pago TEXT NOT NULL,"
            "id_usuario TEXT NOT NULL)"_s);
}

// Negative days lie in the past and fractions count: 1.5 gives 129,600 seconds ahead. The text is
// in UTC and says so, which lets saldoDe read it back as the same moment.
QString enDias(double dias)
{
    return QDateTime::currentDateTimeUtc().addSecs(qint64(dias * 86400)).toString(Qt::ISODate);
}

// The two day counts run in opposite directions: emitidaHaceDias goes back from now, venceEnDias
// goes forward, and a negative venceEnDias makes an account that is already due.
void sembrarCuenta(ContextoDemo &ctx, const char *ledger, const QString &id, const QString &parte,
                   const QVariant &origen, const QString &concepto, double monto,
                   double emitidaHaceDias, double venceEnDias,
                   QList<QPair<double, const char *>> pagos = {})
{
    // Eleven columns by position; the fixed NULL and 0 at the end are notas and cancelada.
    ctx.sql(u"INSERT INTO cuentas_saldo VALUES (?,?,?,?,?,?,?,?,?,NULL,0)"_s,
            {id, QString::fromLatin1(ledger), ContextoDemo::idEmpresaDemo(), parte, origen,
             concepto, monto, haceHorasIso(emitidaHaceDias * 24), enDias(venceEnDias)});
    // The counter numbers the payment ids and also spaces the dates, one payment every 72 hours
    // after issue. An account issued 20 days (480 hours) ago has its payments 408 and 336 hours
    // ago. Allow at least three days of age for each payment, or the last ones land in the future.
    int n = 0;
    for (const auto &[cuanto, metodo] : pagos) {
        ++n;
        ctx.sql(u"INSERT INTO pagos_saldo VALUES (?,?,?,?,NULL,?,?)"_s,
                {QString(id + u"-p"_s + QString::number(n)), id, cuanto, QString::fromLatin1(metodo),
                 haceHorasIso(emitidaHaceDias * 24 - n * 72), u"demo"_s});
    }
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // An empty QVariant binds as NULL: the seeded accounts come from no recorded sale or purchase.
    const QVariant nada;
    // Dates are relative to the moment of seeding, so the states below hold for a fresh store.
    // Here 4850 less 1500 leaves 3350, due in ten days: "parcial".
    sembrarCuenta(ctx, "cxc", u"cxc-demo-1"_s, u"cli-taller-hermanos-lopez"_s, nada,
                  u"Venta a crédito: balatas y discos delanteros"_s, 4850, 20, 10,
                  {{1000, "transferencia"}, {500, "efectivo"}});
    // Nothing paid and due 15 days ago: "vencida".
    sembrarCuenta(ctx, "cxc", u"cxc-demo-2"_s, u"cli-transportes-del-valle"_s, nada,
                  u"Flotilla: afinación de cuatro unidades"_s, 12600, 45, -15);
    sembrarCuenta(ctx, "cxc", u"cxc-demo-3"_s, u"cli-refacciones-garcia"_s, nada,
                  u"Pedido de mayoreo, filtros y bujías"_s, 2300, 25, 5);
    // Past its due date but paid in full, so it shows as "pagada" and not "vencida".
    sembrarCuenta(ctx, "cxc", u"cxc-demo-4"_s, u"cli-maria-fernandez"_s, nada,
                  u"Acumulador y mano de obra"_s, 3100, 40, -10, {{3100, "tarjeta"}});
    sembrarCuenta(ctx, "cxp", u"cxp-demo-1"_s, u"prov-frenos-y-embragues"_s, nada,
                  u"Compra a crédito de balatas"_s, 18450.5, 12, 18, {{8000, "cheque"}});
    sembrarCuenta(ctx, "cxp", u"cxp-demo-2"_s, u"prov-distribuidora-occidente"_s, nada,
                  u"Lubricantes, pedido de noviembre"_s, 6200, 35, -5);
    sembrarCuenta(ctx, "cxp", u"cxp-demo-3"_s, u"prov-electrica-automotriz"_s, nada,
                  u"Alternadores reconstruidos"_s, 9800, 10, 4);
}

// Worked out by saldoDe for one account and never written to the store.
struct Saldo
{
    double pagado = 0;
    QString estado;
};

Saldo saldoDe(ContextoDemo &ctx, const QString &id, double original, bool cancelada,
              const QString &vence)
{
    // SUM over no rows is NULL; COALESCE turns that into 0 for an account without payments.
    QSqlQuery q = ctx.sql(u"SELECT COALESCE(SUM(monto), 0) FROM pagos_saldo WHERE id_cuenta = ?"_s,
                          {id});
    Saldo s;
    s.pagado = q.next() ? q.value(0).toDouble() : 0;
    // Compares moments, not calendar days: an account turns overdue as soon as its due time
    // passes.
    const bool vencida =
        QDateTime::fromString(vence, Qt::ISODate) < QDateTime::currentDateTimeUtc();
    // The order of the tests decides. Cancelled wins over all; paid wins over overdue; overdue
    // wins over partial, so a half-paid late account is "vencida". The 0.005 absorbs
    // floating-point remainders: 0.004 left counts as paid, 0.01 does not.
    if (cancelada)
        s.estado = u"cancelada"_s;
    else if (original - s.pagado < 0.005)
        s.estado = u"pagada"_s;
    else if (vencida)
        s.estado = u"vencida"_s;
    else if (s.pagado > 0)
        s.estado = u"parcial"_s;
    else
        s.estado = u"pendiente"_s;
    return s;
}

// The accounts of a company in the ledger, newest first; `id` picks one. A null QString binds
// as SQL NULL, so "no id" is tested through COALESCE.
Json cuentas(ContextoDemo &ctx, const Ledger &l, const QString &empresa, bool soloPendientes,
             const QString &id = {})
{
    // The id is bound twice, once for the "no id" test and once for the match. Ledger and company
    // still apply when an id is given, so an id from the other ledger yields an empty list.
    QSqlQuery q = ctx.sql(
        u"SELECT id, id_parte, id_origen, concepto, monto_original, fecha_emision,"
        " fecha_vencimiento, notas, cancelada FROM cuentas_saldo WHERE ledger = ? AND"
        " id_empresa = ? AND (COALESCE(?, '') = '' OR id = ?) ORDER BY fecha_emision DESC"_s,
        {QString::fromLatin1(l.recurso), empresa, id, id});
    Json lista = Json::array();
    while (q.next()) {
        const QString cuenta = q.value(0).toString();
        const double original = q.value(4).toDouble();
        const Saldo s = saldoDe(ctx, cuenta, original, q.value(8).toBool(), q.value(6).toString());
        // The state is not a column, so this filter cannot be in the SQL. It stands before the
        // payments query to spare that query for skipped accounts. Overdue and partly paid
        // accounts stay in.
        if (soloPendientes && (s.estado == u"pagada"_s || s.estado == u"cancelada"_s))
            continue;
        Json pagos = Json::array();
        QSqlQuery p = ctx.sql(u"SELECT id, monto, metodo_pago, referencia, fecha_pago FROM"
                              " pagos_saldo WHERE id_cuenta = ? ORDER BY fecha_pago"_s,
                              {cuenta});
        while (p.next())
            pagos.push_back(Json{{l.clavePago, aStd(p.value(0).toString())},
                                 {l.claveCuenta, aStd(cuenta)},
                                 {"monto", p.value(1).toDouble()},
                                 {"metodo_pago", aStd(p.value(2).toString())},
                                 {"referencia", textoONulo(p, 3)},
                                 {"fecha_pago", aStd(p.value(4).toString())}});
        // The balance is held at zero because a payment may exceed it by up to half a cent: 100
        // less 100.004 shows as 0, while monto_pagado keeps the real sum.
        lista.push_back(Json{{l.claveCuenta, aStd(cuenta)},
                             {"id_empresa", aStd(empresa)},
                             {l.claveParte, aStd(q.value(1).toString())},
                             {l.claveOrigen, textoONulo(q, 2)},
                             {"concepto", aStd(q.value(3).toString())},
                             {"monto_original", original},
                             {"monto_pagado", s.pagado},
                             {"saldo", std::max(0.0, original - s.pagado)},
                             {"estado", aStd(s.estado)},
                             {"fecha_emision", aStd(q.value(5).toString())},
                             {"fecha_vencimiento", aStd(q.value(6).toString())},
                             {"notas", textoONulo(q, 7)},
                             {"pagos", std::move(pagos)}});
    }
    return lista;
}

// Only a JSON number passes; "50" as text is refused. Writing the test as !(x > 0) also refuses
// NaN, which x <= 0 would let through.
double montoPositivo(const Json &cuerpo, const char *campo)
{
    const auto it = cuerpo.find(campo);
    if (it == cuerpo.end() || !it->is_number() || !(it->get<double>() > 0))
        throw ErrorDemo(422, u"El monto debe ser mayor a cero"_s);
    return it->get<double>();
}

// Called once per ledger to add the same four routes under its own path. The handlers keep l by
// reference, so it must be an object that lives as long as the routes, as kCxC and kCxP do.
void registrarLedger(ContextoDemo &ctx, const Ledger &l)
{
    const QString recurso = QString::fromLatin1(l.recurso);
    // The pattern allows exactly one segment after the resource, so /cxc/resumen/<id> does not
    // fall in here.
    ctx.protegida("GET", Ruta::regex(u"^/"_s + recurso + u"/[^/]+$"_s),
                  [&ctx, &l](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      // Only the exact text "false" turns the filter off; with the parameter
                      // missing, settled accounts are hidden.
                      const bool solo = s.valorConsulta(u"solo_pendientes"_s) != u"false"_s;
                      return Respuesta::json(cuentas(ctx, l, empresa, solo));
                  });
    ctx.protegida("GET", Ruta::regex(u"^/"_s + recurso + u"/resumen/[^/]+$"_s),
                  [&ctx, &l](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(usuario, empresa);
                      // Settled accounts are needed as well: they count in total_cuentas, and
                      // their payments may belong to this month.
                      const Json todas = cuentas(ctx, l, empresa, false);
                      const QDateTime ahora = QDateTime::currentDateTimeUtc();
                      // The month is taken in UTC and used as a text prefix: "2026-03" matches a
                      // payment dated "2026-03-15T10:00:00Z".
                      const QString mes = ahora.toString(u"yyyy-MM"_s);
                      double total = 0;
                      // Summed in a second pass, because the first one skips paid accounts, whose
                      // payments still count for the month.
                      double delMes = 0;
                      qint64 vencidas = 0;
                      qint64 proximas = 0;
                      for (const Json &c : todas) {
                          const std::string estado = c.at("estado").get<std::string>();
                          if (estado == "pagada" || estado == "cancelada")
                              continue;
                          total += c.at("saldo").get<double>();
                          const QDateTime vence = QDateTime::fromString(
                              deStd(c.at("fecha_vencimiento").get<std::string>()), Qt::ISODate);
                          // The two counters exclude each other. Due in four days counts as
                          // upcoming, due in ten counts in neither, and both still add to the
                          // total.
                          if (vence < ahora)
                              ++vencidas;
                          else if (vence <= ahora.addDays(7))
                              ++proximas;
                      }
                      // A credit note lowers what is owed, but nobody paid it.
                      for (const Json &c : todas)
                          for (const Json &p : c.at("pagos"))
                              if (deStd(p.at("fecha_pago").get<std::string>()).startsWith(mes) &&
                                  p.at("metodo_pago") != Json("nota_credito"))
                                  delMes += p.at("monto").get<double>();
                      // On freshly seeded receivables this gives 4 accounts, a total of 3350 +
                      // 12600 + 2300 = 18250, one overdue and one due within seven days.
                      return Respuesta::json(Json{{"total_cuentas", qint64(todas.size())},
                                                  {l.claveTotal, total},
                                                  {"vencidas", vencidas},
                                                  {"por_vencer_7dias", proximas},
                                                  {l.claveMes, delMes}});
                  });
    ctx.protegida("POST", Ruta(QString(u"/"_s + recurso)),
                  [&ctx, &l](const Solicitud &s, const UsuarioDemo &usuario) {
                      // Taken again from l, because the outer recurso is a local that is gone by
                      // the time a request arrives.
                      const QString recurso = QString::fromLatin1(l.recurso);
                      const Json &cuerpo = cuerpoObjeto(s);
                      const QString empresa = textoRequerido(cuerpo, "id_empresa");
                      exigirEmpresa(usuario, empresa);
                      const QString parte = textoRequerido(cuerpo, l.claveParte);
                      // Table and column names cannot be bound as parameters, so they are joined
                      // in from the Ledger constants; request values go through the placeholders.
                      // A party of another company is answered with 404 like one that does not
                      // exist.
                      QSqlQuery existe = ctx.sql(u"SELECT 1 FROM "_s +
                                                     QString::fromLatin1(l.tablaPartes) +
                                                     u" WHERE "_s +
                                                     QString::fromLatin1(l.columnaParte) +
                                                     u" = ? AND id_empresa = ?"_s,
                                                 {parte, empresa});
                      if (!existe.next())
                          throw ErrorDemo(404, u"No se encontró a quién se carga la cuenta"_s);
                      // Trimmed before the empty test, so a concept made only of spaces is
                      // refused.
                      const QString concepto = textoRequerido(cuerpo, "concepto").trimmed();
                      if (concepto.isEmpty())
                          throw ErrorDemo(422, u"El concepto es obligatorio"_s);
                      const double monto = montoPositivo(cuerpo, "monto_original");
                      const auto dias = cuerpo.find("dias_credito");
                      // Only a JSON integer is taken. A missing value, text or 15.0 falls back to
                      // 30 days, while 0 makes the account due at once.
                      const qint64 credito = dias != cuerpo.end() && dias->is_number_integer()
                                                 ? dias->get<qint64>()
                                                 : 30;
                      // contains() has to come first: reading a missing key from a const object
                      // with [] is not allowed.
                      const QVariant notas = cuerpo.contains("notas") && cuerpo["notas"].is_string()
                                                 ? QVariant(deStd(cuerpo["notas"].get<std::string>()))
                                                 : QVariant();
                      const QString id = recurso + u"-"_s + nuevoUuid();
                      // The account and its audit entry belong together, so they are written in
                      // one transaction.
                      ctx.enTransaccion([&] {
                          ctx.sql(u"INSERT INTO cuentas_saldo VALUES (?,?,?,?,NULL,?,?,?,?,?,0)"_s,
                                  {id, recurso, empresa, parte, concepto, monto, ahoraIso(),
                                   enDias(double(credito)), notas});
                          registrarAuditoria(ctx, usuario, u"crear_"_s + recurso,
                                             concepto + u" por "_s + QString::number(monto, 'f', 2));
                      });
                      // Read back through cuentas so the reply has the same shape as the lists.
                      // The pending filter is off, which leaves at(0) sure of the row just
                      // inserted.
                      return Respuesta::json(cuentas(ctx, l, empresa, false, id).at(0), 201);
                  });
    ctx.protegida(
        "POST",
        Ruta::regex(u"^/"_s + recurso + u"/[^/]+/"_s + QString::fromLatin1(l.accionPago) + u"$"_s),
        [&ctx, &l](const Solicitud &s, const UsuarioDemo &usuario) {
            const QString recurso = QString::fromLatin1(l.recurso);
            const QString id = segmentoRuta(s, 1);
            // The company to check comes from the stored account, not from the request. Matching
            // the ledger too means that a payable's id sent to the receivables path gives 404.
            QSqlQuery q = ctx.sql(u"SELECT id_empresa FROM cuentas_saldo WHERE id = ? AND ledger = ?"_s,
                                  {id, QString::fromLatin1(l.recurso)});
            if (!q.next())
                throw ErrorDemo(404, u"Cuenta no encontrada"_s);
            const QString empresa = q.value(0).toString();
            exigirEmpresa(usuario, empresa);
            const Json &cuerpo = cuerpoObjeto(s);
            const QString quien = textoRequerido(cuerpo, "id_usuario");
            const double monto = montoPositivo(cuerpo, "monto");
            // The balance is worked out before the payment is stored; both refusals below depend
            // on it.
            const Json antes = cuentas(ctx, l, empresa, false, id).at(0);
            const std::string estado = antes.at("estado").get<std::string>();
            if (estado == "pagada" || estado == "cancelada")
                throw ErrorDemo(400, u"La cuenta no admite más pagos"_s);
            // The same half cent as in saldoDe: on a balance of 3350, a payment of 3350.004 is
            // taken and settles the account, while 3350.01 is refused.
            if (monto > antes.at("saldo").get<double>() + 0.005)
                throw ErrorDemo(400, u"El monto excede el saldo pendiente"_s);
            const QString metodo = textoRequerido(cuerpo, "metodo_pago");
            const QVariant referencia =
                cuerpo.contains("referencia") && cuerpo["referencia"].is_string()
                    ? QVariant(deStd(cuerpo["referencia"].get<std::string>()))
                    : QVariant();
            ctx.enTransaccion([&] {
                ctx.sql(u"INSERT INTO pagos_saldo VALUES (?,?,?,?,?,?,?)"_s,
                        {QString(u"pago-"_s + nuevoUuid()), id, monto, metodo, referencia, ahoraIso(),
                         quien});
                registrarAuditoria(ctx, usuario, u"pago_"_s + recurso,
                                   QString::number(monto, 'f', 2) + u" a "_s + id);
            });
            // Read again after the insert, so the reply includes the new payment. Paying 3350 on
            // the first seeded receivable returns it as "pagada", and a further payment gets the
            // 400 above.
            return Respuesta::json(cuentas(ctx, l, empresa, false, id).at(0));
        });
}

void registrar(ContextoDemo &ctx)
{
    registrarLedger(ctx, kCxC);
    registrarLedger(ctx, kCxP);
}

// Building this object passes on the module's functions; no other line here calls them.
const AltaModulo alta{ModuloDemo{"cuentas", 25, crearTablas, sembrar, registrar}};

} // namespace rutas_cuentas

} // namespace tvx::demo
