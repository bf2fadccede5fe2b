// Customers and suppliers: their lists, create, update and delete, the customer's tax data
// and the SAT catalogues the tax-data dialog offers.
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_clientes {

// The full record lives in "datos"; "nombre" and "id_empresa" are repeated as columns so that SQL
// can sort and filter by them. Whoever writes a record must therefore keep the name equal in both
// places.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(u"CREATE TABLE IF NOT EXISTS clientes ("
            "id_cliente TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "limite_credito REAL NOT NULL DEFAULT 0, dias_credito INTEGER NOT NULL DEFAULT 0,"
            "datos TEXT NOT NULL)"_s);
    ctx.sql(u"CREATE TABLE IF NOT EXISTS proveedores ("
            "id_proveedor TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "datos TEXT NOT NULL)"_s);
}

// The options are ignored: the same customers and suppliers are inserted whatever size of seed is
// asked for. The ids are fixed, so the tables must not hold these rows yet.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // The records differ on purpose in what they carry: a key may have a value, be null or be
    // absent altogether, and readers of "datos" have to cope with all three. The price level ids
    // are those seeded by the catalog module.
    const Json clientes[] = {
        {{"id_cliente", "cli-taller-hermanos-lopez"},
         {"nombre", "Taller Mecánico Hermanos López"},
         {"telefono", "33 3650 1122"},
         {"email", "compras@tallerlopez.mx"},
         {"direccion", "Calle Industria 210"},
         {"ciudad", "Zapopan"},
         {"estado", "Jalisco"},
         {"codigo_postal", "45100"},
         {"id_nivel_precio", "nivel-taller"},
         {"rfc", "THL150320KJ4"},
         {"razon_social", "Taller Mecánico Hermanos López S. de R.L."},
         {"regimen_fiscal", "601"},
         {"uso_cfdi_default", "G01"},
         {"datos_informados_en", "2025-03-06T02:00:00Z"},
         {"limite_credito", 25000.0},
         {"dias_credito", 30}},
        {{"id_cliente", "cli-maria-fernandez"},
         {"nombre", "María Fernández"},
         {"telefono", "33 1987 4410"},
         {"email", nullptr},
         {"ciudad", "Guadalajara"},
         {"estado", "Jalisco"}},
        {{"id_cliente", "cli-transportes-del-valle"},
         {"nombre", "Transportes del Valle"},
         {"telefono", "33 3812 7700"},
         {"email", "flotilla@transvalle.mx"},
         {"ciudad", "Tlaquepaque"},
         {"estado", "Jalisco"},
         {"id_nivel_precio", "nivel-flotilla"}},
        {{"id_cliente", "cli-refacciones-garcia"},
         {"nombre", "Refacciones García"},
         {"telefono", "33 3344 5566"},
         {"ciudad", "Tonalá"},
         {"estado", "Jalisco"},
         {"id_nivel_precio", "nivel-mayoreo"}},
        {{"id_cliente", "cli-roberto-sanchez"},
         {"nombre", "Roberto Sánchez"},
         {"telefono", "33 2100 9988"}},
    };
    // The credit terms go into their columns as well as into the JSON. A record without them gets
    // 0: the first customer is stored with 25000 and 30, the others with 0 and 0. The id and name
    // are read with at(), which throws if a seed record lacks them.
    for (const Json &cliente : clientes)
        ctx.sql(u"INSERT INTO clientes VALUES (?,?,?,?,?,?)"_s,
                {deStd(cliente.at("id_cliente").get<std::string>()), empresa,
                 deStd(cliente.at("nombre").get<std::string>()),
                 cliente.value("limite_credito", 0.0), cliente.value("dias_credito", 0),
                 QString::fromUtf8(serializarJson(cliente))});

    // "contacto" exists only in these seeded records: it is not among kCamposContacto, so the
    // routes neither take it from a body nor change it on an update.
    const Json proveedores[] = {
        {{"id_proveedor", "prov-distribuidora-occidente"},
         {"nombre", "Distribuidora de Autopartes de Occidente"},
         {"contacto", "Ing. Patricia Ruiz"},
         {"telefono", "33 3633 4000"},
         {"email", "ventas@dao.mx"},
         {"direccion", "Av. Vallarta 5100"},
         {"ciudad", "Zapopan"},
         {"estado", "Jalisco"},
         {"codigo_postal", "45010"}},
        {{"id_proveedor", "prov-frenos-y-embragues"},
         {"nombre", "Frenos y Embragues del Bajío"},
         {"contacto", "Luis Ortega"},
         {"telefono", "477 712 3300"},
         {"email", "pedidos@frenosbajio.mx"}},
        {{"id_proveedor", "prov-electrica-automotriz"},
         {"nombre", "Eléctrica Automotriz Nacional"},
         {"contacto", "Sofía Navarro"},
         {"telefono", "55 5588 1200"}},
    };
    for (const Json &proveedor : proveedores)
        ctx.sql(u"INSERT INTO proveedores VALUES (?,?,?,?)"_s,
                {deStd(proveedor.at("id_proveedor").get<std::string>()), empresa,
                 deStd(proveedor.at("nombre").get<std::string>()),
                 QString::fromUtf8(serializarJson(proveedor))});
}

// The contact fields both records share, as the client sends them.
const char *const kCamposContacto[] = {"telefono", "email",  "direccion",
                                       "ciudad",   "estado", "codigo_postal"};

// A text field the client may send as null; anything else is refused.
Json textoONulo(const Json &cuerpo, const char *campo)
{
    // A missing field and an explicit null give the same result, so callers cannot tell them
    // apart. An empty string is a string and is returned as it is.
    const auto it = cuerpo.find(campo);
    if (it == cuerpo.end() || it->is_null())
        return nullptr;
    if (!it->is_string())
        throw ErrorDemo(422, u"El campo \"%1\" debe ser texto"_s.arg(QLatin1String(campo)));
    return *it;
}

// Copies the name and the contact fields of the body onto the stored record.
void ponerContacto(Json &registro, const Json &cuerpo)
{
    // The name is checked before the record is touched. It is stored trimmed: "  Frenos " becomes
    // "Frenos", and a name of spaces alone is refused with 422.
    const QString nombre = textoRequerido(cuerpo, "nombre").trimmed();
    if (nombre.isEmpty())
        throw ErrorDemo(422, u"El nombre es obligatorio"_s);
    registro["nombre"] = aStd(nombre);
    // This replaces rather than merges: a contact field the body leaves out becomes null, even if
    // the record had a value. A wrong type throws halfway through the loop, which does no harm to
    // the table because callers save only after this returns.
    for (const char *campo : kCamposContacto)
        registro[campo] = textoONulo(cuerpo, campo);
}

// The stored record of `tabla` (clientes or proveedores) with its company; 404 when missing.
std::pair<Json, QString> registroDe(ContextoDemo &ctx, const QString &tabla,
                                    const QString &columnaId, const QString &id,
                                    const QString &noEncontrado)
{
    // Table and column names cannot be bound as parameters, so they are put into the SQL text and
    // must be constants from the code, as they are in the callers here. Only the id comes from the
    // request, and it is bound. The search does not filter by company: the caller has to pass the
    // returned company to exigirEmpresa before using or changing the record.
    QSqlQuery q =
        ctx.sql(u"SELECT datos, id_empresa FROM %1 WHERE %2 = ?"_s.arg(tabla, columnaId), {id});
    if (!q.next())
        throw ErrorDemo(404, noEncontrado);
    return {parsearJson(q.value(0).toString().toUtf8()), q.value(1).toString()};
}

Respuesta listaDe(ContextoDemo &ctx, const QString &tabla, const QString &empresa)
{
    // The order comes from the "nombre" column, not from the JSON, which is why the updates write
    // both. The table name goes into the SQL text and must be a constant here too.
    QSqlQuery q = ctx.sql(u"SELECT datos FROM %1 WHERE id_empresa = ? ORDER BY nombre"_s.arg(tabla),
                          {empresa});
    return Respuesta::json(registrosDe(q));
}

// Each group is a list of pairs whose first item is a string, which the JSON library turns into an
// object keyed by code: "claves_unidad" becomes {"H87":"Pieza","KGM":"Kilogramo","LTR":"Litro"}.
// One entry that is not such a pair would turn its whole group into an array.
Json catalogosSat()
{
    return Json{{"regimenes_fiscales",
                 {{"601", "General de Ley Personas Morales"},
                  {"603", "Personas Morales con Fines no Lucrativos"},
                  {"605", "Sueldos y Salarios e Ingresos Asimilados a Salarios"},
                  {"612", "Personas Físicas con Actividades Empresariales y Profesionales"},
                  {"616", "Sin obligaciones fiscales"},
                  {"626", "Régimen Simplificado de Confianza"}}},
                {"usos_cfdi",
                 {{"G01", "Adquisición de mercancías"},
                  {"G03", "Gastos en general"},
                  {"I04", "Equipo de computo y accesorios"},
                  {"S01", "Sin efectos fiscales"},
                  {"CP01", "Pagos"}}},
                {"claves_unidad", {{"H87", "Pieza"}, {"KGM", "Kilogramo"}, {"LTR", "Litro"}}},
                {"claves_prod_serv_sugeridas",
                 {{"25174800", "Sistemas de frenos"}, {"15121500", "Aceites lubricantes"}}}};
}

void registrarClientes(ContextoDemo &ctx)
{
    ctx.protegida("POST", "/clientes", [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
        const Json &cuerpo = cuerpoObjeto(s);
        // A new record has no stored owner yet, so the company is taken from the body and checked
        // against the user before anything is built.
        const QString empresa = textoRequerido(cuerpo, "id_empresa");
        exigirEmpresa(usuario, empresa);
        // The record starts empty with an id made here, and only the fields named below are
        // copied. An id or any other extra field in the body is therefore not stored.
        Json cliente{{"id_cliente", aStd(u"cli-"_s + nuevoUuid())}};
        ponerContacto(cliente, cuerpo);
        cliente["id_nivel_precio"] = textoONulo(cuerpo, "id_nivel_precio");
        // Holds the moment of consent, or null when the flag is false or absent. The update route
        // relies on that null to know that consent can still be recorded.
        cliente["datos_informados_en"] =
            cuerpo.value("informar_datos", false) ? Json(aStd(ahoraIso())) : Json(nullptr);
        // The two zeros are the credit columns: a customer created here starts without credit,
        // whatever the body says.
        ctx.sql(u"INSERT INTO clientes VALUES (?,?,?,0,0,?)"_s,
                {deStd(cliente.at("id_cliente").get<std::string>()), empresa,
                 deStd(cliente.at("nombre").get<std::string>()),
                 QString::fromUtf8(serializarJson(cliente))});
        return Respuesta::json(cliente, 201);
    });
    // Shared by the two customer updates. It writes the name column together with the JSON so that
    // the list order follows a rename, and leaves the credit columns alone. The handlers capture
    // it by value because this local is gone when they run; it still refers to ctx, which must
    // outlive the routes.
    const auto guardar = [&ctx](const QString &id, const Json &cliente) {
        ctx.sql(u"UPDATE clientes SET nombre = ?, datos = ? WHERE id_cliente = ?"_s,
                {deStd(cliente.at("nombre").get<std::string>()),
                 QString::fromUtf8(serializarJson(cliente)), id});
    };
    // The edit starts from the stored record, so what this route does not handle, such as the tax
    // data, survives. The contact fields and the price level are replaced as a whole: leaving
    // "id_nivel_precio" out of the body clears it.
    ctx.protegida("PUT", Ruta::regex(u"^/clientes/[^/]+$"_s),
                  [&ctx, guardar](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString id = segmentoRuta(s, 1);
                      auto [cliente, empresa] = registroDe(ctx, u"clientes"_s, u"id_cliente"_s, id,
                                                           u"Cliente no encontrado"_s);
                      // Must come before the body is applied: registroDe finds the record by id
                      // alone, so this is where a user of another company is stopped.
                      exigirEmpresa(usuario, empresa);
                      const Json &cuerpo = cuerpoObjeto(s);
                      ponerContacto(cliente, cuerpo);
                      cliente["id_nivel_precio"] = textoONulo(cuerpo, "id_nivel_precio");
                      // The consent is recorded once and never withdrawn.
                      if (cuerpo.value("informar_datos", false) &&
                          cliente.value("datos_informados_en", Json()).is_null())
                          cliente["datos_informados_en"] = aStd(ahoraIso());
                      guardar(id, cliente);
                      return Respuesta::json(cliente);
                  });
    ctx.protegida("DELETE", Ruta::regex(u"^/clientes/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString id = segmentoRuta(s, 1);
                      // Only the company is needed here, but the lookup also gives the 404 for an
                      // unknown id, which the DELETE alone would pass over silently.
                      const QString empresa = registroDe(ctx, u"clientes"_s, u"id_cliente"_s, id,
                                                         u"Cliente no encontrado"_s)
                                                  .second;
                      exigirEmpresa(usuario, empresa);
                      ctx.sql(u"DELETE FROM clientes WHERE id_cliente = ?"_s, {id});
                      return Respuesta::vacia();
                  });
    ctx.protegida("PUT", Ruta::regex(u"^/facturacion/cliente/[^/]+$"_s),
                  [&ctx, guardar](const Solicitud &s, const UsuarioDemo &usuario) {
                      // Segments count from 0 and this path has two fixed parts: in
                      // /facturacion/cliente/abc, "abc" is segment 2, where the /clientes routes
                      // use 1.
                      const QString id = segmentoRuta(s, 2);
                      auto [cliente, empresa] = registroDe(ctx, u"clientes"_s, u"id_cliente"_s, id,
                                                           u"Cliente no encontrado"_s);
                      exigirEmpresa(usuario, empresa);
                      const Json &cuerpo = cuerpoObjeto(s);
                      // Unlike the contact fields, these are merged: a missing or null value keeps
                      // what is stored, so a client can send just the "rfc". An empty string is
                      // not null and does overwrite. A value that is not text gives 422 before
                      // anything is saved.
                      for (const char *campo : {"rfc", "razon_social", "regimen_fiscal"})
                          if (!textoONulo(cuerpo, campo).is_null())
                              cliente[campo] = cuerpo.at(campo);
                      // The one tax field that has to be in each request; it replaces the stored
                      // value.
                      cliente["uso_cfdi_default"] =
                          aStd(textoRequerido(cuerpo, "uso_cfdi_default"));
                      guardar(id, cliente);
                      return Respuesta::json(Json{{"mensaje", "Datos fiscales actualizados"}});
                  });
    // The catalogues are the same for all companies, so there is no company to check and the
    // handler captures nothing.
    ctx.protegida("GET", "/facturacion/catalogos", [](const Solicitud &, const UsuarioDemo &) {
        return Respuesta::json(catalogosSat());
    });
}

void registrarProveedores(ContextoDemo &ctx)
{
    // In this GET the segment is the company whose list is wanted; in the PUT and DELETE below,
    // with the same path pattern, it is the supplier's id.
    ctx.protegida("GET", Ruta::regex(u"^/proveedores/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      return listaDe(ctx, u"proveedores"_s, empresa);
                  });
    ctx.protegida("POST", "/proveedores", [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
        const Json &cuerpo = cuerpoObjeto(s);
        const QString empresa = textoRequerido(cuerpo, "id_empresa");
        exigirEmpresa(usuario, empresa);
        // Same steps as for a new customer: company check first, id made here, then the name and
        // contact fields. Suppliers have no price level or consent date.
        Json proveedor{{"id_proveedor", aStd(u"prov-"_s + nuevoUuid())}};
        ponerContacto(proveedor, cuerpo);
        ctx.sql(u"INSERT INTO proveedores VALUES (?,?,?,?)"_s,
                {deStd(proveedor.at("id_proveedor").get<std::string>()), empresa,
                 deStd(proveedor.at("nombre").get<std::string>()),
                 QString::fromUtf8(serializarJson(proveedor))});
        return Respuesta::json(proveedor, 201);
    });
    ctx.protegida("PUT", Ruta::regex(u"^/proveedores/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString id = segmentoRuta(s, 1);
                      auto [proveedor, empresa] =
                          registroDe(ctx, u"proveedores"_s, u"id_proveedor"_s, id,
                                     u"Proveedor no encontrado"_s);
                      exigirEmpresa(usuario, empresa);
                      // Contact fields absent from the body become null, while other stored keys,
                      // such as a seeded "contacto", stay. A refused body throws here, before the
                      // UPDATE, so the stored row is unchanged.
                      ponerContacto(proveedor, cuerpoObjeto(s));
                      // The name goes into both the column and the JSON, since listaDe sorts by
                      // the first and returns the second.
                      ctx.sql(u"UPDATE proveedores SET nombre = ?, datos = ? "
                              "WHERE id_proveedor = ?"_s,
                              {deStd(proveedor.at("nombre").get<std::string>()),
                               QString::fromUtf8(serializarJson(proveedor)), id});
                      return Respuesta::json(proveedor);
                  });
    ctx.protegida("DELETE", Ruta::regex(u"^/proveedores/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString id = segmentoRuta(s, 1);
                      // As with customers, the lookup supplies both the 404 and the owner's
                      // company, which has to be checked before the row is deleted.
                      const QString empresa = registroDe(ctx, u"proveedores"_s, u"id_proveedor"_s,
                                                         id, u"Proveedor no encontrado"_s)
                                                  .second;
                      exigirEmpresa(usuario, empresa);
                      ctx.sql(u"DELETE FROM proveedores WHERE id_proveedor = ?"_s, {id});
                      return Respuesta::vacia();
                  });
}

// The handlers keep a reference to ctx, so it must live as long as the routes can be called.
void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/clientes/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &usuario) {
                      const QString empresa = segmentoRuta(s, 1);
                      exigirEmpresa(usuario, empresa);
                      return listaDe(ctx, u"clientes"_s, empresa);
                  });
    registrarClientes(ctx);
    registrarProveedores(ctx);
}

// The three functions are handed over as pointers, not called here. Being const at namespace
// scope, and in a namespace of its own, this object does not clash with the "alta" of the catalog
// module.
const AltaModulo alta{ModuloDemo{"clientes", 20, crearTablas, sembrar, registrar}};

} // namespace rutas_clientes

} // namespace tvx::demo
