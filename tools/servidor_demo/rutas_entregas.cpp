// Deliveries: the company's deliveries ("/entregas/{empresa}"), its drivers, the day's counters,
// the collections each driver still owes, a new delivery from a sale and its state changes. A
// few deliveries of the seeded sales are seeded in every state.
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_entregas {

// Only the fields used to find and sort are columns; the rest of a delivery is JSON in datos, so a
// new delivery field needs no change to the table.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS entregas ("
            "id_entrega TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, fecha TEXT NOT NULL,"
            "datos TEXT NOT NULL)"_s);
    // Matches entregasDe, which filters by company and sorts by fecha.
    ctx.sql(u"CREATE INDEX IF NOT EXISTS entregas_empresa ON entregas (id_empresa, fecha)"_s);
}

// Returns the stored sale as JSON. A sale of another company ends in the same 404 as an unknown
// id.
Json leerVenta(ContextoDemo &ctx, const QString &idVenta, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_venta = ? AND id_empresa = ?"_s,
                          {idVenta, idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Venta no encontrada"_s);
    return parsearJson(q.value(0).toString().toUtf8());
}

// Builds a delivery in memory from a sale, for both the seeding and POST /entregas; the caller
// adds its details and then calls guardar. The customer, folio and total are copies, so later
// changes to the sale do not reach the delivery.
Json entregaDeVenta(const Json &venta, const QString &idEmpresa, const QString &fecha)
{
    Json e = Json::object();
    e["id_entrega"] = aStd(nuevoUuid());
    e["id_venta"] = venta.value("id_venta", std::string());
    e["id_empresa"] = aStd(idEmpresa);
    // contains comes first because operator[] on a const object requires the key to exist. A null
    // customer is left out altogether, so the delivery has no id_cliente key instead of a null
    // one.
    if (venta.contains("id_cliente") && !venta["id_cliente"].is_null())
        e["id_cliente"] = venta["id_cliente"];
    if (venta.contains("nombre_cliente") && !venta["nombre_cliente"].is_null())
        e["nombre_cliente"] = venta["nombre_cliente"];
    if (venta.contains("folio_display"))
        e["folio"] = venta["folio_display"];
    // The first state of each delivery. From here cambiarEstado allows en_camino or cancelada, and
    // entregado only after en_camino.
    e["estado"] = "por_surtir";
    e["costo_envio"] = 0;
    // A total that decimalDe cannot read counts as 0, so the key holds a number that POST
    // /entregas can add the shipping to.
    e["total_venta"] = decimalDe(venta.value("total", Json(0))).value_or(0);
    e["requiere_cobro"] = false;
    e["cobrado"] = false;
    // guardar copies this value into the fecha column, so it also decides the delivery's place in
    // the lists.
    e["fecha_asignacion"] = aStd(fecha);
    return e;
}

// Serves new and changed deliveries alike: id_entrega is the primary key, so saving an existing id
// replaces its row. The fecha column is taken from fecha_asignacion, which the state changes do
// not touch, so a delivery keeps its place in the list as it advances. Both id_entrega and
// fecha_asignacion must be strings in e.
void guardar(ContextoDemo &ctx, const Json &e, const QString &idEmpresa)
{
    ctx.sql(u"INSERT OR REPLACE INTO entregas (id_entrega, id_empresa, fecha, datos) "
            "VALUES (?, ?, ?, ?)"_s,
            {deStd(e.at("id_entrega").get<std::string>()), idEmpresa,
             deStd(e.at("fecha_asignacion").get<std::string>()),
             QString::fromUtf8(serializarJson(e))});
}

// Gives the deliveries of one company whatever their state, newest first; the callers filter them
// in memory. A company without deliveries gives an empty list.
QList<Json> entregasDe(ContextoDemo &ctx, const QString &idEmpresa)
{
    QSqlQuery q = ctx.sql(
        u"SELECT datos FROM entregas WHERE id_empresa = ? ORDER BY fecha DESC"_s, {idEmpresa});
    QList<Json> lista;
    while (q.next())
        lista.append(parsearJson(q.value(0).toString().toUtf8()));
    return lista;
}

// Reads ventas and usuarios, so both must be filled before this runs. Each delivery gets a new id,
// so running it twice adds six more instead of replacing the first ones.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    QSqlQuery q = ctx.sql(u"SELECT datos FROM ventas WHERE id_empresa = ? ORDER BY fecha DESC"_s,
                          {empresa});
    // Cancelled sales are set apart so that the cancelled delivery can have a cancelled sale
    // behind it and the others an active one.
    QList<Json> activas, canceladas;
    while (q.next()) {
        Json venta = parsearJson(q.value(0).toString().toUtf8());
        (venta.value("estado", std::string()) == "cancelada" ? canceladas : activas)
            .append(std::move(venta));
    }
    // Without this, the remainder by ventas.size() below would divide by zero. Cancelled sales
    // alone are not enough to seed from.
    if (activas.isEmpty())
        return;
    QSqlQuery u = ctx.sql(u"SELECT id_usuario, nombre FROM usuarios WHERE id_empresa = ? LIMIT 1"_s,
                          {empresa});
    // The columns may be read only when next() found a row. Without a user the deliveries are
    // still seeded, but none gets an internal driver.
    const bool hayUsuario = u.next();
    const QString idUsuario = hayUsuario ? u.value(0).toString() : QString();
    const QString nombreUsuario = hayUsuario ? u.value(1).toString() : QString();
    // Indexed by i in the loop below, whose tests on i depend on this order: 0 and 1 wait, 2 is on
    // its way, 3 and 4 are delivered and 5 is cancelled. Moving an entry means changing those
    // tests too.
    const char *const estados[] = {"por_surtir", "por_surtir", "en_camino",
                                   "entregado",  "entregado",  "cancelada"};
    // One sale behind each delivery, the newest first, so that every column and a pending
    // collection show.
    for (int i = 0; i < 6; ++i) {
        // Only the last delivery is cancelled; when there is no cancelled sale it falls back to an
        // active one.
        const bool cancelada = i == 5;
        const QList<Json> &ventas = cancelada && !canceladas.isEmpty() ? canceladas : activas;
        // The remainder reuses sales when there are few: with four active ones, i = 4 takes sale 0
        // again. The assignment goes back two hours per step, from 2 hours ago for i = 0 to 12 for
        // i = 5, so the first is the newest.
        Json e = entregaDeVenta(ventas[i % ventas.size()], empresa, haceHorasIso(2.0 * (i + 1)));
        e["estado"] = estados[i];
        if (i == 0)
            e["direccion_entrega"] = "Av. Juárez 120, Col. Centro";
        // One hour ago, later than its assignment 6 hours ago.
        if (i == 2)
            e["fecha_en_camino"] = aStd(haceHorasIso(1.0));
        // Gives half an hour ago for i = 3 and one hour ago for i = 4, both later than their
        // assignments 8 and 10 hours ago.
        if (i == 3 || i == 4)
            e["fecha_entregado"] = aStd(haceHorasIso(0.5 * (i - 2)));
        // These two have an external driver: a name without id_repartidor. Number 3 is also
        // delivered and not collected, so it shows in cobros-pendientes; number 1 is still
        // por_surtir and does not count there yet.
        if (i == 1 || i == 3) {
            e["nombre_repartidor"] = "Juan Pérez";
            e["requiere_cobro"] = true;
            e["monto_a_cobrar"] = e["total_venta"];
            e["metodo_cobro_esperado"] = "efectivo";
        }
        // Internal drivers carry both the user's id and name. Number 2 is en_camino, so it is the
        // one that raises that user's entregas_activas.
        if ((i == 2 || i == 4) && hayUsuario) {
            e["id_repartidor"] = aStd(idUsuario);
            e["nombre_repartidor"] = aStd(nombreUsuario);
        }
        guardar(ctx, e, empresa);
    }
}

// Loads the delivery for the handlers that change it. The company comes from the user, not from
// the request, so another company's delivery is a 404. The result is a copy: nothing changes in
// the table until guardar.
Json buscar(ContextoDemo &ctx, const QString &idEntrega, const UsuarioDemo &u)
{
    QSqlQuery q = ctx.sql(u"SELECT datos FROM entregas WHERE id_entrega = ? AND id_empresa = ?"_s,
                          {idEntrega, u.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Entrega no encontrada"_s);
    return parsearJson(q.value(0).toString().toUtf8());
}

// Compares the first ten characters, the date part of an ISO timestamp, as text, so both sides
// have to be written in the same time zone. A missing key or a value that is not a string counts
// as not today.
bool esDeHoy(const Json &e, const char *clave)
{
    const Json *valor = e.contains(clave) ? &e.at(clave) : nullptr;
    return valor && valor->is_string()
           && deStd(valor->get<std::string>()).left(10) == ahoraIso().left(10);
}

// A state change: the server's rule for which transitions it accepts.
void cambiarEstado(ContextoDemo &ctx, const char *ruta, QStringList desde, const char *estado,
                   const char *fecha)
{
    // Registers one PUT route per call. The handler runs long after this function returns, so it
    // holds its own copy of desde; estado and fecha are copied only as pointers and must point to
    // text that lives as long as the route, as string literals do.
    ctx.protegida("PUT", Ruta::regex(u"^/entregas/[^/]+/"_s + QString::fromUtf8(ruta) + u'$'),
                  [&ctx, desde, estado, fecha](const Solicitud &s, const UsuarioDemo &u) {
                      Json e = buscar(ctx, segmentoRuta(s, 1), u);
                      // A stored delivery without a state is treated as por_surtir, the state a
                      // new one starts in.
                      const QString actual = deStd(e.value("estado", std::string("por_surtir")));
                      // A refused change is a 409 and leaves the delivery as it was. Repeating a
                      // change is refused too: once en_camino, a second en-camino finds a state
                      // that is not in desde.
                      if (!desde.contains(actual))
                          throw ErrorDemo(409, u"La entrega ya no admite ese cambio"_s);
                      e["estado"] = estado;
                      // fecha is the name of the key to stamp, a different one per transition, so
                      // the earlier times stay in the delivery.
                      e[fecha] = aStd(ahoraIso());
                      guardar(ctx, e, u.idEmpresa);
                      return Respuesta::json(e);
                  });
}

void registrar(ContextoDemo &ctx)
{
    // The company is segment 2 here, because the fixed word repartidores takes segment 1.
    ctx.protegida("GET", Ruta::regex(u"^/entregas/repartidores/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      // Lists the active users whatever their role; the role is returned so that
                      // the caller can tell them apart.
                      QSqlQuery q = ctx.sql(u"SELECT id_usuario, nombre, rol FROM usuarios WHERE "
                                            "id_empresa = ? AND activo = 1 ORDER BY nombre"_s,
                                            {empresa});
                      // Read once, before the loop over the users, so that counting each user's
                      // deliveries needs no further query.
                      const QList<Json> entregas = entregasDe(ctx, empresa);
                      Json lista = Json::array();
                      while (q.next()) {
                          const std::string id = aStd(q.value(0).toString());
                          int activas = 0;
                          // Counts what the user still has in hand, por_surtir or en_camino;
                          // delivered and cancelled ones are left out. A delivery without
                          // id_repartidor compares as an empty text, so those of external drivers
                          // are not added to a user.
                          for (const Json &e : entregas)
                              if (e.value("id_repartidor", std::string()) == id
                                  && (e.value("estado", std::string()) == "por_surtir"
                                      || e.value("estado", std::string()) == "en_camino"))
                                  ++activas;
                          lista.push_back(Json{{"id_usuario", id},
                                               {"nombre", aStd(q.value(1).toString())},
                                               {"rol", aStd(q.value(2).toString())},
                                               {"es_repartidor", false},
                                               {"entregas_activas", activas}});
                      }
                      return Respuesta::json(lista);
                  });
    ctx.protegida("GET", Ruta::regex(u"^/entregas/resumen/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 2);
                      exigirEmpresa(u, empresa);
                      int porSurtir = 0, enCamino = 0, hoy = 0;
                      for (const Json &e : entregasDe(ctx, empresa)) {
                          const std::string estado = e.value("estado", std::string());
                          // Each comparison adds 1 or 0. Cancelled deliveries enter no counter,
                          // and delivered ones count only when fecha_entregado is today.
                          porSurtir += estado == "por_surtir";
                          enCamino += estado == "en_camino";
                          hoy += estado == "entregado" && esDeHoy(e, "fecha_entregado");
                      }
                      return Respuesta::json(Json{{"por_surtir", porSurtir},
                                                  {"en_camino", enCamino},
                                                  {"entregadas_hoy", hoy}});
                  });
    ctx.protegida("GET", Ruta::regex(u"^/entregas/[^/]+/cobros-pendientes$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(u, empresa);
                      Json lista = Json::array();
                      for (const Json &e : entregasDe(ctx, empresa)) {
                          // Pending means delivered, to be collected and not yet collected. A
                          // delivery without a driver's name is skipped as well, because the list
                          // is grouped by that name.
                          if (e.value("estado", std::string()) != "entregado"
                              || !e.value("requiere_cobro", false) || e.value("cobrado", false)
                              || !e.contains("nombre_repartidor"))
                              continue;
                          const Json nombre = e["nombre_repartidor"];
                          // Uses the agreed amount, then the sale's total when that key is absent,
                          // and 0 when the value cannot be read as a number.
                          const double monto =
                              decimalDe(e.value("monto_a_cobrar", e.value("total_venta", Json(0))))
                                  .value_or(0);
                          bool sumado = false;
                          // Adds to the driver's row if it is already in the list. External
                          // drivers have no id, so the name is what joins them: two deliveries of
                          // 300 and 200 under one name give cantidad_entregas 2 and monto_total
                          // 500.
                          for (Json &c : lista)
                              if (c["nombre"] == nombre) {
                                  c["cantidad_entregas"] = c["cantidad_entregas"].get<int>() + 1;
                                  c["monto_total"] = c["monto_total"].get<double>() + monto;
                                  sumado = true;
                              }
                          // The first delivery met for a name, the newest, opens the row and sets
                          // its id_repartidor and es_externo; the id is null for an external
                          // driver.
                          if (!sumado)
                              lista.push_back(
                                  Json{{"id_repartidor", e.value("id_repartidor", Json())},
                                       {"nombre", nombre},
                                       {"es_externo", !e.contains("id_repartidor")},
                                       {"cantidad_entregas", 1},
                                       {"monto_total", monto}});
                      }
                      return Respuesta::json(lista);
                  });
    // The pattern takes a single segment after /entregas/, so the longer paths above do not match
    // it.
    ctx.protegida("GET", Ruta::regex(u"^/entregas/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(u, empresa);
                      Json lista = Json::array();
                      for (const Json &e : entregasDe(ctx, empresa))
                          lista.push_back(e);
                      return Respuesta::json(lista);
                  });
    ctx.protegida("POST", "/entregas", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        const Json &cuerpo = cuerpoObjeto(s);
        const QString empresa = textoRequerido(cuerpo, "id_empresa");
        exigirEmpresa(u, empresa);
        // The sale is looked up within the company already checked, so a delivery cannot be made
        // from another company's sale.
        const Json venta = leerVenta(ctx, textoRequerido(cuerpo, "id_venta"), empresa);
        Json e = entregaDeVenta(venta, empresa, ahoraIso());
        // Optional texts: one that is missing, null or not a string is left out without an error.
        for (const char *clave : {"direccion_entrega", "telefono_contacto", "notas",
                                  "metodo_cobro_esperado"})
            if (cuerpo.contains(clave) && cuerpo[clave].is_string())
                e[clave] = cuerpo[clave];
        // Missing or unreadable shipping counts as 0. The same number is stored and added to the
        // amount to collect below.
        const double envio = decimalDe(cuerpo.value("costo_envio", Json(0))).value_or(0);
        e["costo_envio"] = envio;
        e["requiere_cobro"] = cuerpo.value("requiere_cobro", false);
        // A sale of 1000 with 80 of shipping gives 1080. An amount in the body replaces that sum,
        // and one that cannot be read becomes 0. When nothing is to be collected, monto_a_cobrar
        // is not set.
        if (e["requiere_cobro"].get<bool>())
            // Without an amount the driver collects the sale plus shipping.
            e["monto_a_cobrar"] =
                cuerpo.contains("monto_a_cobrar")
                    ? decimalDe(cuerpo["monto_a_cobrar"]).value_or(0)
                    : e["total_venta"].get<double>() + envio;
        guardar(ctx, e, empresa);
        return Respuesta::json(e, 201);
    });
    ctx.protegida("PUT", Ruta::regex(u"^/entregas/[^/]+/asignar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      Json e = buscar(ctx, segmentoRuta(s, 1), u);
                      // A driver can be set or changed while the delivery is por_surtir or
                      // en_camino; the assignment itself changes neither the state nor the dates.
                      const std::string estado = e.value("estado", std::string());
                      if (estado == "entregado" || estado == "cancelada")
                          throw ErrorDemo(409, u"La entrega ya no admite cambios"_s);
                      const Json &cuerpo = cuerpoObjeto(s);
                      // Erased first so that going from a user to an external driver leaves no old
                      // id behind; otherwise the delivery would still count among that user's
                      // active ones and es_externo would be false.
                      e.erase("id_repartidor");
                      if (cuerpo.contains("id_repartidor")) {
                          const QString id = textoRequerido(cuerpo, "id_repartidor");
                          // The user has to belong to the same company. An exception here loses
                          // nothing, since only the copy in memory has been changed.
                          QSqlQuery q = ctx.sql(u"SELECT nombre FROM usuarios WHERE id_usuario = "
                                                "? AND id_empresa = ?"_s,
                                                {id, u.idEmpresa});
                          if (!q.next())
                              throw ErrorDemo(404, u"Repartidor no encontrado"_s);
                          e["id_repartidor"] = aStd(id);
                          // The name is copied into the delivery, so a later change to the user's
                          // name does not show here.
                          e["nombre_repartidor"] = aStd(q.value(0).toString());
                      } else {
                          // Without id_repartidor the body must name an external driver.
                          e["nombre_repartidor"] =
                              aStd(textoRequerido(cuerpo, "nombre_repartidor_externo"));
                      }
                      guardar(ctx, e, u.idEmpresa);
                      return Respuesta::json(e);
                  });
    // Together these three calls define the path por_surtir, en_camino, entregado, with
    // cancellation possible from the first two. No call starts from entregado or cancelada, so
    // both are final.
    cambiarEstado(ctx, "en-camino", {u"por_surtir"_s}, "en_camino", "fecha_en_camino");
    cambiarEstado(ctx, "entregado", {u"en_camino"_s}, "entregado", "fecha_entregado");
    cambiarEstado(ctx, "cancelar", {u"por_surtir"_s, u"en_camino"_s}, "cancelada",
                  "fecha_cancelado");
    ctx.protegida("PUT", Ruta::regex(u"^/entregas/[^/]+/confirmar-cobro$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      Json e = buscar(ctx, segmentoRuta(s, 1), u);
                      // The same test as the pending list, apart from the driver's name. It also
                      // stops a second confirmation, since cobrado is true after the first.
                      if (e.value("estado", std::string()) != "entregado"
                          || !e.value("requiere_cobro", false) || e.value("cobrado", false))
                          throw ErrorDemo(409, u"No hay cobro pendiente en esta entrega"_s);
                      const Json &cuerpo = cuerpoObjeto(s);
                      const std::optional<double> monto =
                          decimalDe(cuerpo.value("monto_cobrado", Json()));
                      // Returned instead of thrown, with the name of the field, so the reply
                      // points at monto_cobrado. Zero and negative amounts are refused along with
                      // those that cannot be read.
                      if (!monto || *monto <= 0)
                          return errorValidacion("monto_cobrado", u"Monto inválido"_s, "value_error");
                      e["cobrado"] = true;
                      // Stored beside monto_a_cobrar without comparing them, so a difference
                      // between what was due and what was collected stays visible.
                      e["monto_cobrado"] = *monto;
                      e["metodo_cobro"] = aStd(textoRequerido(cuerpo, "metodo_cobro"));
                      e["fecha_cobro"] = aStd(ahoraIso());
                      // The only write of this handler: if metodo_cobro is refused above, the
                      // delivery stays uncollected in the table.
                      guardar(ctx, e, u.idEmpresa);
                      return Respuesta::json(e);
                  });
}

// Unlike the product editor, this module brings its own table and seed, so the first two hooks do
// real work.
const AltaModulo alta{ModuloDemo{"entregas", 38, crearTablas, sembrar, registrar}};

} // namespace rutas_entregas

} // namespace tvx::demo
