// Warranty claims: the company's claims and counters (GET "/rma/{empresa}",
// "/rma/resumen/{empresa}"), a new claim (POST "/rma") and its steps through review, the
// supplier, a verdict, a resolution or a cancellation. Each step is refused outside the states
// it starts from and leaves a history line. A few claims are seeded, one in every stage.
#include "contexto_demo.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_garantias {

// Keeps each warranty claim as one JSON document in the rma table, with its id, company and
// reception date copied into columns for filtering and sorting. A new claim runs from crear
// through nuevo, which builds the document, to guardar, which stores it. Later steps go through
// paso: it reads the claim, checks its state, lets the route's lambda edit the document, has
// anotar add the history line and move the state, and writes it back in the same transaction. The
// state lives in the JSON alone, so resumen has to parse each claim of the company to count them.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS rma ("
            "id_rma TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, fecha TEXT NOT NULL,"
            "datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE INDEX IF NOT EXISTS rma_empresa ON rma (id_empresa, fecha)"_s);
}

// A missing key and a value that is not a string both come back as an empty QString, so callers
// need a single isEmpty() test for either case.
QString texto(const Json &objeto, const char *clave)
{
    const auto it = objeto.find(clave);
    return it != objeto.end() && it->is_string() ? deStd(it->get<std::string>()) : QString();
}

// The name in `tabla` of the company's record `id`; 404 when there is none.
Json nombreDe(ContextoDemo &ctx, const char *tabla, const char *columna, const QString &id,
              const QString &empresa)
{
    // An absent id is not an error: a claim without customer or supplier gets a null name. The
    // product id cannot arrive empty from crear, which refuses it earlier.
    if (id.isEmpty())
        return Json();
    // Table and column names cannot be bound as SQL parameters, so they are spliced in and must
    // stay literals from the code; the id and the company are bound.
    QSqlQuery q = ctx.sql(u"SELECT nombre FROM %1 WHERE %2 = ? AND id_empresa = ?"_s.arg(
                              QLatin1StringView(tabla), QLatin1StringView(columna)),
                          {id, empresa});
    if (!q.next())
        throw ErrorDemo(404, u"No se encontró %1 %2"_s.arg(QLatin1StringView(columna), id));
    return aStd(q.value(0).toString());
}

// Appends the history line and moves the claim to estadoNuevo. The previous state is read from the
// claim itself, so callers must not change "estado" beforehand.
void anotar(Json &rma, const QString &estadoNuevo, const QString &usuario, const QString &fecha,
            const Json &notas = Json())
{
    // operator[] creates the key as null when it is missing, and the test below turns that into an
    // empty array before the push.
    Json &historial = rma["historial"];
    if (!historial.is_array())
        historial = Json::array();
    historial.push_back(Json{{"id_historial", aStd(nuevoUuid())},
                             {"estado_anterior", rma.value("estado", Json())},
                             {"estado_nuevo", aStd(estadoNuevo)},
                             {"nombre_usuario", aStd(usuario)},
                             {"notas", notas},
                             {"fecha", aStd(fecha)}});
    // Has to come after the push: set earlier, estado_anterior would already show the new state.
    rma["estado"] = aStd(estadoNuevo);
}

// Serves both new and changed claims: the primary key id_rma makes the insert replace the stored
// row. The steps leave fecha_recepcion alone, so a claim keeps its place in the list sorted by
// date.
void guardar(ContextoDemo &ctx, const Json &rma, const QString &empresa)
{
    ctx.sql(u"INSERT OR REPLACE INTO rma VALUES (?,?,?,?)"_s,
            {texto(rma, "id_rma"), empresa, texto(rma, "fecha_recepcion"),
             QString::fromUtf8(serializarJson(rma))});
}

// The company is part of the condition, so a claim of another company gives the same 404 as an
// unknown id.
Json leer(ContextoDemo &ctx, const QString &idRma, const QString &empresa)
{
    QSqlQuery q =
        ctx.sql(u"SELECT datos FROM rma WHERE id_rma = ? AND id_empresa = ?"_s, {idRma, empresa});
    if (!q.next())
        throw ErrorDemo(404, u"Garantía no encontrada"_s);
    return parsearJson(q.value(0).toString().toUtf8());
}

// Builds the document without storing it; the caller must call guardar. The names of the customer,
// product and supplier are copied in now, so a later rename does not reach the claim. An unknown
// id leaves through the 404 of nombreDe.
Json nuevo(ContextoDemo &ctx, const QString &empresa, const QString &idProducto, qint64 cantidad,
           const QString &motivo, const QString &idCliente, const QString &idVenta,
           const QString &idProveedor, const Json &notas, const QString &usuario,
           const QString &fecha)
{
    // The folio is the company's claim count plus one: with six claims stored the next is
    // RMA-0007. Four digits is a minimum width, so number 10000 gives RMA-10000. The count is
    // right only if the previous claim was saved first.
    QSqlQuery n = ctx.sql(u"SELECT COUNT(*) + 1 FROM rma WHERE id_empresa = ?"_s, {empresa});
    n.next();
    Json rma{{"id_rma", aStd(nuevoUuid())},
             {"folio", aStd(u"RMA-%1"_s.arg(n.value(0).toInt(), 4, 10, QLatin1Char('0')))},
             {"id_cliente", idCliente.isEmpty() ? Json() : Json(aStd(idCliente))},
             {"nombre_cliente", nombreDe(ctx, "clientes", "id_cliente", idCliente, empresa)},
             {"id_venta", idVenta.isEmpty() ? Json() : Json(aStd(idVenta))},
             {"id_producto", aStd(idProducto)},
             {"nombre_producto", nombreDe(ctx, "productos", "id_producto", idProducto, empresa)},
             {"id_proveedor", idProveedor.isEmpty() ? Json() : Json(aStd(idProveedor))},
             {"nombre_proveedor",
              nombreDe(ctx, "proveedores", "id_proveedor", idProveedor, empresa)},
             {"cantidad", cantidad},
             {"motivo", aStd(motivo)},
             {"estado", "recibido"},
             {"tipo_resolucion", Json()},
             {"monto_reembolso", Json()},
             {"dictamen", Json()},
             {"fecha_recepcion", aStd(fecha)},
             {"fecha_revision", Json()},
             {"fecha_resolucion", Json()},
             {"notas", notas},
             {"historial", Json::array()}};
    // The document already says "recibido", so anotar records that as the previous state too; the
    // next line sets it to null because the first history entry has nothing before it.
    anotar(rma, u"recibido"_s, usuario, fecha);
    rma["historial"][0]["estado_anterior"] = Json();
    return rma;
}

// Reads the products, customers and a supplier already in the database, so those must be seeded
// earlier. Each claim is built by nuevo and then walked through its steps with anotar, as the
// routes would do.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    QStringList productos;
    QSqlQuery q = ctx.sql(
        u"SELECT id_producto FROM productos WHERE id_empresa = ? ORDER BY rowid LIMIT 6"_s,
        {empresa});
    while (q.next())
        productos.append(q.value(0).toString());
    QStringList clientes;
    q = ctx.sql(u"SELECT id_cliente FROM clientes WHERE id_empresa = ? ORDER BY rowid LIMIT 2"_s,
                {empresa});
    while (q.next())
        clientes.append(q.value(0).toString());
    QString proveedor;
    q = ctx.sql(u"SELECT id_proveedor FROM proveedores WHERE id_empresa = ? LIMIT 1"_s, {empresa});
    if (q.next())
        proveedor = q.value(0).toString();
    // Each of the six claims takes its own product by index; with fewer, productos[i] would run
    // past the end, so nothing is seeded.
    if (productos.size() < 6)
        return;
    const QString ana = u"Ana Ruiz"_s;
    const QString luis = u"Luis Peña"_s;
    struct Semilla
    {
        const char16_t *motivo;
        int horasAtras;
        QStringList pasos; // the states it went through after "recibido"
    };
    // Ordered from the oldest to the newest, so the folio numbers rise with the reception dates.
    const Semilla semillas[] = {
        {u"No carga la batería después de dos semanas", 200,
         {u"revision_tecnica"_s, u"aprobada"_s, u"resuelta"_s}},
        {u"Ruido anormal al encender", 120, {u"revision_tecnica"_s, u"enviado_proveedor"_s}},
        {u"Fuga de aceite por el retén", 72, {u"revision_tecnica"_s, u"aprobada"_s}},
        {u"Desgaste prematuro", 50, {u"revision_tecnica"_s, u"rechazada"_s}},
        {u"No enciende", 20, {u"revision_tecnica"_s}},
        {u"Llegó con la caja golpeada", 3, {}},
    };
    int i = 0;
    for (const Semilla &s : semillas) {
        const QDateTime inicio = QDateTime::currentDateTimeUtc().addSecs(-3600 * s.horasAtras);
        // Alternates between two customers. value() gives an empty string when the index is out of
        // range, and the claim is then left without a customer.
        const QString cliente = clientes.value(i % 2);
        // The claims at odd indexes get the supplier, among them the one at index 1 that stops at
        // "enviado_proveedor".
        Json rma = nuevo(ctx, empresa, productos[i], 1, QString::fromUtf16(s.motivo), cliente,
                         QString(), i % 2 ? proveedor : QString(), Json(), ana,
                         inicio.toString(Qt::ISODate));
        int hora = 0;
        for (const QString &paso : s.pasos) {
            // Steps are one hour apart: the claim from 200 hours ago moves at 199, 198 and 197
            // hours ago. The tightest one starts 20 hours ago with one step, so no date falls in
            // the future.
            const QString fecha = inicio.addSecs(3600 * ++hora).toString(Qt::ISODate);
            if (paso == u"revision_tecnica")
                rma["fecha_revision"] = aStd(fecha);
            if (paso == u"aprobada" || paso == u"rechazada")
                rma["dictamen"] = paso == u"aprobada" ? "Falla de fábrica confirmada"
                                                      : "Golpe visible en la carcasa";
            // Fills the same fields as the resolver route. This happens 197 hours ago, a little
            // over eight days, so early in a month the monthly counters of resumen leave this
            // claim out.
            if (paso == u"resuelta") {
                rma["tipo_resolucion"] = "reembolso";
                rma["monto_reembolso"] = 1850.0;
                rma["fecha_resolucion"] = aStd(fecha);
            }
            anotar(rma, paso, luis, fecha);
        }
        // Saved inside the loop because nuevo counts stored rows for the next folio.
        guardar(ctx, rma, empresa);
        ++i;
    }
}

Respuesta crear(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario)
{
    if (!s.json || !s.json->is_object())
        return Respuesta::error(422, u"El cuerpo debe ser un objeto JSON"_s);
    const Json &cuerpo = *s.json;
    const QString empresa = texto(cuerpo, "id_empresa");
    const QString idProducto = texto(cuerpo, "id_producto");
    const QString motivo = texto(cuerpo, "motivo").trimmed();
    const auto cantidad = cuerpo.find("cantidad");
    if (empresa.isEmpty())
        return errorValidacion("id_empresa", u"Field required"_s, "missing");
    if (idProducto.isEmpty())
        return errorValidacion("id_producto", u"Field required"_s, "missing");
    // The order matters: the type is checked before get, so text, null or 2.5 ends as a validation
    // error and not as a conversion exception.
    if (cantidad == cuerpo.end() || !cantidad->is_number_integer() || cantidad->get<qint64>() < 1)
        return errorValidacion("cantidad", u"La cantidad debe ser al menos 1"_s,
                               "greater_than_equal");
    if (motivo.isEmpty())
        return errorValidacion("motivo", u"Field required"_s, "missing");
    // The company comes from the body here, not from the path, so it is checked against the user
    // before any of its records is read.
    exigirEmpresa(usuario, empresa);
    Json rma;
    // The folio count, the name lookups and the insert share one transaction. An unknown id throws
    // out of the lambda before guardar has written anything.
    ctx.enTransaccion([&] {
        rma = nuevo(ctx, empresa, idProducto, cantidad->get<qint64>(), motivo,
                    texto(cuerpo, "id_cliente"), texto(cuerpo, "id_venta"),
                    texto(cuerpo, "id_proveedor"), cuerpo.value("notas", Json()), usuario.nombre,
                    ahoraIso());
        guardar(ctx, rma, empresa);
    });
    return Respuesta::json(rma, 201);
}

// One step of a claim: refused (409) unless its state is one of `desde`.
Respuesta paso(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &usuario,
               QStringList desde, const std::function<QString(Json &)> &aplicar)
{
    Json rma;
    // Reading, checking and writing share one transaction, so the state that was checked is the
    // one that gets replaced. A 404 or 409 leaves before the write.
    ctx.enTransaccion([&] {
        // Segment 1 is the claim id, as in "/rma/{id}/dictamen". The company is the user's own,
        // since these paths do not carry one.
        rma = leer(ctx, segmentoRuta(s, 1), usuario.idEmpresa);
        const QString estado = texto(rma, "estado");
        if (!desde.contains(estado))
            throw ErrorDemo(409, u"La garantía está en estado %1 y no admite este paso"_s.arg(
                                     estado.isEmpty() ? u"recibido"_s : estado));
        // The lambda edits the claim's fields and returns the next state. It must not set "estado"
        // itself, because anotar still needs the old value.
        const QString nuevoEstado = aplicar(rma);
        // Runs after aplicar, so notes replaced by the resolver step already appear in its history
        // line; the other steps copy the notes the claim had.
        anotar(rma, nuevoEstado, usuario.nombre, ahoraIso(), rma.value("notas", Json()));
        guardar(ctx, rma, usuario.idEmpresa);
    });
    return Respuesta::json(rma);
}

Respuesta resumen(ContextoDemo &ctx, const QString &empresa)
{
    // "yyyy-MM" is the start of an ISO date, so a prefix test is enough to tell whether a
    // resolution falls in the current UTC month.
    const QString mes = QDateTime::currentDateTimeUtc().toString(u"yyyy-MM"_s);
    qint64 abiertas = 0, revision = 0, proveedor = 0, resueltas = 0;
    double reembolsado = 0;
    QSqlQuery q = ctx.sql(u"SELECT datos FROM rma WHERE id_empresa = ?"_s, {empresa});
    while (q.next()) {
        const Json rma = parsearJson(q.value(0).toString().toUtf8());
        const QString estado = texto(rma, "estado");
        // Approved and rejected claims still count as open, since they wait for a resolution. The
        // review and supplier counters below are parts of this total.
        if (estado != u"resuelta" && estado != u"cancelada")
            ++abiertas;
        revision += estado == u"revision_tecnica";
        proveedor += estado == u"enviado_proveedor";
        if (estado == u"resuelta" && texto(rma, "fecha_resolucion").startsWith(mes)) {
            ++resueltas;
            // Replacements and rejections are stored with a null amount; they count as resolved
            // but add no money.
            const Json monto = rma.value("monto_reembolso", Json());
            if (monto.is_number())
                reembolsado += monto.get<double>();
        }
    }
    // Rounds to cents after adding, which removes binary residue: 0.1 + 0.2 would otherwise come
    // out as 0.30000000000000004 instead of 0.3.
    return Respuesta::json(Json{{"total_abiertas", abiertas},
                                {"en_revision", revision},
                                {"esperando_proveedor", proveedor},
                                {"resueltas_mes", resueltas},
                                {"reembolsado_mes", std::round(reembolsado * 100) / 100}});
}

void registrar(ContextoDemo &ctx)
{
    // [^/]+ cannot cross a slash, so the list pattern below does not match this path and the two
    // do not depend on their order.
    ctx.protegida("GET", Ruta::regex(u"^/rma/resumen/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      return resumen(ctx, empresa);
                  });
    ctx.protegida("GET", Ruta::regex(u"^/rma/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(u, empresa);
                      QSqlQuery q = ctx.sql(
                          u"SELECT datos FROM rma WHERE id_empresa = ? ORDER BY fecha DESC"_s,
                          {empresa});
                      return Respuesta::json(registrosDe(q));
                  });
    ctx.protegida("POST", "/rma",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) { return crear(ctx, s, u); });
    ctx.protegida("PUT", Ruta::regex(u"^/rma/[^/]+/revision-tecnica$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      return paso(ctx, s, u, {u"recibido"_s}, [](Json &rma) {
                          rma["fecha_revision"] = aStd(ahoraIso());
                          return u"revision_tecnica"_s;
                      });
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/rma/[^/]+/enviar-proveedor$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      // A claim may go to the supplier straight from reception; the technical
                      // review is optional.
                      return paso(ctx, s, u, {u"recibido"_s, u"revision_tecnica"_s},
                                  [](Json &) { return u"enviado_proveedor"_s; });
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/rma/[^/]+/dictamen$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString dictamen =
                          s.json && s.json->is_object() ? texto(*s.json, "dictamen").trimmed()
                                                        : QString();
                      if (dictamen.isEmpty())
                          return errorValidacion("dictamen", u"Field required"_s, "missing");
                      // Approval needs exactly "true" in the query string; a missing parameter or
                      // another value such as "1" rejects the claim.
                      const bool aprobar = s.valorConsulta(u"aprobar"_s) == u"true"_s;
                      // paso runs the lambda before it returns, so capturing dictamen and aprobar
                      // by reference holds. A claim still in "recibido" has no verdict yet to
                      // receive and gets 409.
                      return paso(ctx, s, u, {u"revision_tecnica"_s, u"enviado_proveedor"_s},
                                  [&](Json &rma) {
                                      rma["dictamen"] = aStd(dictamen);
                                      return aprobar ? u"aprobada"_s : u"rechazada"_s;
                                  });
                  });
    ctx.protegida(
        "POST", Ruta::regex(u"^/rma/[^/]+/resolver$"_s),
        [&ctx](const Solicitud &s, const UsuarioDemo &u) {
            // A missing or non-object body becomes an empty object, so it fails the type check
            // below like a body without the field.
            const Json cuerpo = s.json && s.json->is_object() ? *s.json : Json::object();
            const QString tipo = texto(cuerpo, "tipo_resolucion");
            if (tipo != u"reembolso" && tipo != u"reemplazo" && tipo != u"rechazo_sin_accion")
                return errorValidacion("tipo_resolucion", u"Tipo de resolución inválido"_s,
                                       "enum");
            const Json monto = cuerpo.value("monto_reembolso", Json());
            if (tipo == u"reembolso" && (!monto.is_number() || monto.get<double>() <= 0))
                return errorValidacion("monto_reembolso", u"Indica el monto a reembolsar"_s,
                                       "missing");
            // The resolution must agree with the verdict: a rejected claim closes with
            // "rechazo_sin_accion", an approved one with a refund or a replacement. Asking for
            // "reembolso" on a rejected claim gives 409.
            const QStringList desde = tipo == u"rechazo_sin_accion"
                                          ? QStringList{u"rechazada"_s}
                                          : QStringList{u"aprobada"_s};
            return paso(ctx, s, u, desde, [&](Json &rma) {
                rma["tipo_resolucion"] = aStd(tipo);
                // An amount sent with another resolution type is dropped, which keeps it out of
                // the refunded total.
                rma["monto_reembolso"] = tipo == u"reembolso" ? monto : Json();
                rma["fecha_resolucion"] = aStd(ahoraIso());
                // Without the key the earlier notes stay; an explicit null clears them.
                if (cuerpo.contains("notas"))
                    rma["notas"] = cuerpo.at("notas");
                return u"resuelta"_s;
            });
        });
    ctx.protegida("PUT", Ruta::regex(u"^/rma/[^/]+/cancelar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      // "resuelta" and "cancelada" are missing here and from the starting states
                      // of the other steps, which makes both final.
                      return paso(ctx, s, u,
                                  {u"recibido"_s, u"revision_tecnica"_s, u"enviado_proveedor"_s,
                                   u"aprobada"_s, u"rechazada"_s},
                                  [](Json &) { return u"cancelada"_s; });
                  });
}

// After the catalog, customers and suppliers it names.
const AltaModulo alta{ModuloDemo{"garantias", 36, crearTablas, sembrar, registrar}};

} // namespace rutas_garantias

} // namespace tvx::demo
