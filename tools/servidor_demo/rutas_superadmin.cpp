// The platform operator's panel: every company of the platform, the database backups and the
// unresolved errors. Only a user with the operator's flag is answered.
#include "contexto_demo.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_superadmin {

// Creates and seeds three tables and serves each as JSON through a GET route. registrar has each
// handler pass exigirOperador before it calls empresas, respaldos or errores, which only read. The
// company list mixes two sources: a row whose id is also in empresas takes its name, user count
// and last access from the live tables, while the others show their seeded figures. Dates are
// stored as text and sorted as text, so new rows must keep the same ISO format. Seeded times are
// set relative to the moment of seeding.
void crearTablas(ContextoDemo &ctx)
{
    // The other stores of the platform: seen only in this panel, none of their data is served.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS plataforma_empresas ("
            "id_empresa TEXT PRIMARY KEY, nombre TEXT NOT NULL, email_admin TEXT,"
            "fecha_registro TEXT, numero_usuarios INTEGER NOT NULL, ultimo_acceso TEXT)"_s);
    // detalle explains the result of a run, and tamano_bytes stays NULL for a failed one.
    // creado_en is compared with MAX and ORDER BY as text, which matches time order only while the
    // rows share one format.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS respaldos ("
            "id INTEGER PRIMARY KEY AUTOINCREMENT, exitoso INTEGER NOT NULL, detalle TEXT,"
            "tamano_bytes INTEGER, creado_en TEXT NOT NULL)"_s);
    // veces counts the repeats of an error between primera_vez and ultima_vez, so one row stands
    // for many occurrences. resuelto is what the errores query filters on.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS errores_plataforma ("
            "id_error TEXT PRIMARY KEY, origen TEXT NOT NULL, tipo_excepcion TEXT NOT NULL,"
            "ruta TEXT, mensaje TEXT, veces INTEGER NOT NULL, primera_vez TEXT NOT NULL,"
            "ultima_vez TEXT NOT NULL, resuelto INTEGER NOT NULL DEFAULT 0)"_s);
}

// Derives each store's figures from its position in the list, so apart from the random ids and the
// moment of seeding each run gives the same data, including a few stores with missing values.
void sembrarEmpresas(ContextoDemo &ctx)
{
    static const char *const nombres[] = {"Autopartes El Güero",
                                          "Refacciones Hermanos Ortiz",
                                          "Frenos y Clutch del Bajío",
                                          "Refaccionaria La Curva",
                                          "Mofles y Radiadores Chávez",
                                          "Autopartes San Isidro",
                                          "Refacciones Express Tlaquepaque",
                                          "Diesel Parts Monterrey",
                                          "Refaccionaria Santa Fe",
                                          "Eléctrico Automotriz Juárez",
                                          "Llantas y Refacciones Núñez",
                                          "Autopartes Del Valle",
                                          "Refaccionaria Los Pinos",
                                          "Suspensiones Gómez",
                                          "Refacciones Camioneras Saltillo",
                                          "Autopartes La Estación",
                                          "Refaccionaria Tepeyac",
                                          "Baterías y Más Puebla",
                                          "Autopartes Río Bravo",
                                          "Refaccionaria El Cruce",
                                          "Refacciones Vallarta",
                                          "Autopartes Zapopan Norte",
                                          "Refaccionaria Morelos"};
    int i = 0;
    for (const char *nombre : nombres) {
        // Raised before use, so positions run from 1 to 23. Starting at 0 would make the first
        // store match both modulo tests below.
        ++i;
        // True for stores 9 and 18, which get a NULL last access.
        const bool sinAcceso = i % 9 == 0;
        // Stores 7, 14 and 21 have no administrator e-mail. Registration goes from 385 days ago
        // for the first store to 55 for the last. The user count stays between 1 and 12: store 1
        // gets 8 and store 12 gets 1. The last access is 1.5 hours ago for store 1 and 793.5
        // hours, about 33 days, for store 23, so it falls after the registration.
        ctx.sql(u"INSERT INTO plataforma_empresas VALUES (?,?,?,?,?,?)"_s,
                {nuevoUuid(), QString::fromUtf8(nombre),
                 i % 7 == 0 ? QVariant() : QVariant(u"dueno%1@correo-demo.mx"_s.arg(i)),
                 haceHorasIso(24.0 * (400 - i * 15)), 1 + (i * 7) % 12,
                 sinAcceso ? QVariant() : QVariant(haceHorasIso(1.5 * i * i))});
    }
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // The demo company itself: its users and last access are read live.
    ctx.sql(u"INSERT INTO plataforma_empresas VALUES (?,'',NULL,?,0,NULL)"_s,
            {ContextoDemo::idEmpresaDemo(), haceHorasIso(24 * 45)});
    // These stores registered 55 or more days ago and the demo company 45, so the demo company
    // comes last when the list is sorted by registration date.
    sembrarEmpresas(ctx);

    // Nightly backups, the newest two hours before the seed; one failed run among them.
    for (int dia = 9; dia >= 0; --dia) {
        // dia counts nights back from the newest, so the failed run is 2 + 24 × 3 = 74 hours old,
        // with three good ones after it.
        const bool falla = dia == 3;
        // Rows go in from oldest to newest, so ids grow with time. Sizes grow by 350,000 bytes a
        // night, from 48,000,000 at dia 9 to 51,150,000 at dia 0; the failed run has none.
        ctx.sql(u"INSERT INTO respaldos (exitoso, detalle, tamano_bytes, creado_en) "
                "VALUES (?,?,?,?)"_s,
                {!falla,
                 falla ? u"Sin espacio en el volumen de respaldos"_s : u"Respaldo completo"_s,
                 falla ? QVariant() : QVariant(qint64(48'000'000) + (9 - dia) * 350'000),
                 haceHorasIso(2 + 24.0 * dia)});
    }

    // One seeded error. The text pointers are passed to QString::fromUtf8 below, which is needed
    // for the accented messages.
    struct Error
    {
        const char *origen;
        const char *tipo;
        const char *ruta;
        const char *mensaje;
        int veces;
        // Hours before the seed, as is the next field. The first time must not be smaller than the
        // last: 24 * 6 and 3 mean first seen six days ago and last seen three hours ago. An error
        // seen once has the same number in both.
        double primeraHaceHoras;
        double ultimaHaceHoras;
        bool resuelto;
    };
    // Four of the five are unresolved, so the panel's filter has something to hide:
    // solo_sin_resolver=true leaves out the ValueError row.
    for (const Error &e :
         {Error{"cliente_escritorio", "ErrorDecodificacion", "ventas/mostrador",
                "precio_venta: se esperaba un número", 14, 24 * 6, 3, false},
          Error{"servidor", "IntegrityError", "/ventas", "llave duplicada en id_venta_local", 2,
                24 * 3, 24 * 2, false},
          Error{"servidor", "TimeoutError", "/facturacion/timbrar",
                "El proveedor de timbrado no respondió en 30 s", 5, 24 * 5, 20, false},
          Error{"cliente_escritorio", "ErrorImpresora", "configuracion/impresora",
                "No se pudo conectar con 192.168.1.50:9100", 1, 30, 30, false},
          Error{"servidor", "ValueError", "/reportes/utilidad", "fecha fuera de rango", 3, 24 * 20,
                24 * 19, true}})
        ctx.sql(u"INSERT INTO errores_plataforma VALUES (?,?,?,?,?,?,?,?,?)"_s,
                {nuevoUuid(), QString::fromUtf8(e.origen), QString::fromUtf8(e.tipo),
                 QString::fromUtf8(e.ruta), QString::fromUtf8(e.mensaje), e.veces,
                 haceHorasIso(e.primeraHaceHoras), haceHorasIso(e.ultimaHaceHoras), e.resuelto});
}

// Joins the platform's list with the companies held in this database. The LEFT JOIN keeps stores
// with no match in empresas, and the CASE expressions choose live or stored figures by whether a
// match was found. The e-mail is that of the first administrator by name, with the stored
// email_admin as the fallback.
Respuesta empresas(ContextoDemo &ctx)
{
    // A store the demo serves counts its own users; their last sign-in is their newest token's.
    QSqlQuery q =
        ctx.sql(u"SELECT p.id_empresa, COALESCE(e.nombre, p.nombre),"
                " COALESCE((SELECT u.email FROM usuarios u WHERE u.id_empresa = p.id_empresa AND"
                "  u.rol = 'administrador' ORDER BY u.nombre LIMIT 1), p.email_admin),"
                " p.fecha_registro,"
                " CASE WHEN e.id_empresa IS NULL THEN p.numero_usuarios ELSE"
                "  (SELECT COUNT(*) FROM usuarios u WHERE u.id_empresa = p.id_empresa) END,"
                " CASE WHEN e.id_empresa IS NULL THEN p.ultimo_acceso ELSE"
                "  (SELECT MAX(s.acceso_expira) FROM sesiones s JOIN usuarios u"
                "   ON u.id_usuario = s.id_usuario WHERE u.id_empresa = p.id_empresa) END,"
                " e.id_empresa IS NOT NULL"
                " FROM plataforma_empresas p LEFT JOIN empresas e ON e.id_empresa = p.id_empresa"
                " ORDER BY p.fecha_registro"_s);
    Json lista = Json::array();
    while (q.next()) {
        // Column 5 has two forms: ISO text for a store with seeded figures, and epoch seconds for
        // one held in empresas. The text form is ready to use as it is.
        Json ultimoAcceso = textoONulo(q, 5);
        // Column 6 is 1 for a company found in empresas. If none of its users has a session, MAX
        // gives NULL and the last access stays null.
        if (q.value(6).toInt() == 1 && !q.value(5).isNull())
            ultimoAcceso =
                aStd(QDateTime::fromSecsSinceEpoch(
                         q.value(5).toLongLong() - ctx.vigenciaAccesoSegundos(), QTimeZone::utc())
                         .toString(Qt::ISODate));
        lista.push_back(Json{{"id_empresa", aStd(q.value(0).toString())},
                             {"nombre", aStd(q.value(1).toString())},
                             {"email_admin", textoONulo(q, 2)},
                             {"fecha_registro", textoONulo(q, 3)},
                             {"numero_usuarios", q.value(4).toLongLong()},
                             {"ultimo_acceso", ultimoAcceso}});
    }
    return Respuesta::json(lista);
}

// Reports the last successful backup, its age in hours and the ten newest runs. The first two come
// from a query of their own, because the last success may be older than those ten runs.
Respuesta respaldos(ContextoDemo &ctx)
{
    // The nulls stay in the reply when no backup has succeeded, so the three keys are present in
    // either case.
    Json estado{{"ultimo_respaldo_exitoso", nullptr},
                {"horas_desde_ultimo_exitoso", nullptr},
                {"ultimos_10", Json::array()}};
    QSqlQuery ultimo = ctx.sql(u"SELECT MAX(creado_en) FROM respaldos WHERE exitoso = 1"_s);
    // MAX without GROUP BY returns one row even when nothing matches, so the NULL test is the one
    // that detects "no successful backup".
    if (ultimo.next() && !ultimo.value(0).isNull()) {
        const QString instante = ultimo.value(0).toString();
        // Qt reads ISO text without a zone as local time, so the stored text must carry its UTC
        // mark for the age below to be right.
        const QDateTime cuando = QDateTime::fromString(instante, Qt::ISODate);
        estado["ultimo_respaldo_exitoso"] = aStd(instante);
        // Dividing seconds by 36 gives hundredths of an hour, which are rounded and then scaled to
        // hours: 7300 s is 202.78, rounded to 203, and so 2.03.
        estado["horas_desde_ultimo_exitoso"] =
            std::round(cuando.secsTo(QDateTime::currentDateTimeUtc()) / 36.0) / 100.0;
    }
    // Failed runs are included here, unlike in the query above, and carry a null size.
    QSqlQuery q = ctx.sql(u"SELECT exitoso, detalle, tamano_bytes, creado_en FROM respaldos "
                          "ORDER BY creado_en DESC LIMIT 10"_s);
    while (q.next())
        estado["ultimos_10"].push_back(
            Json{{"exitoso", q.value(0).toInt() == 1},
                 {"detalle", textoONulo(q, 1)},
                 {"tamano_bytes", q.value(2).isNull() ? Json() : Json(q.value(2).toLongLong())},
                 {"creado_en", aStd(q.value(3).toString())}});
    return Respuesta::json(estado);
}

// Lists the errors, the most recently seen first. Without solo_sin_resolver the resolved ones are
// included.
Respuesta errores(ContextoDemo &ctx, const Solicitud &s)
{
    const std::optional<QString> solo = s.valorConsulta(u"solo_sin_resolver"_s);
    // The match is exact, so "1" or "True" gets 422 instead of being taken as false.
    if (solo && *solo != u"true"_s && *solo != u"false"_s)
        throw ErrorDemo(422, u"solo_sin_resolver debe ser true o false"_s);
    const bool soloSinResolver = solo && *solo == u"true"_s;
    // The bound flag switches the filter off: with false, "? = 0" holds for each row and
    // everything is listed; with true it fails and only resuelto = 0 is left.
    QSqlQuery q = ctx.sql(u"SELECT id_error, origen, tipo_excepcion, ruta, mensaje, veces, "
                          "primera_vez, ultima_vez FROM errores_plataforma "
                          "WHERE resuelto = 0 OR ? = 0 ORDER BY ultima_vez DESC"_s,
                          {soloSinResolver});
    Json lista = Json::array();
    while (q.next())
        lista.push_back(Json{{"id_error", aStd(q.value(0).toString())},
                             {"origen", aStd(q.value(1).toString())},
                             {"tipo_excepcion", aStd(q.value(2).toString())},
                             {"ruta", textoONulo(q, 3)},
                             {"mensaje", textoONulo(q, 4)},
                             {"veces", q.value(5).toLongLong()},
                             {"primera_vez", aStd(q.value(6).toString())},
                             {"ultima_vez", aStd(q.value(7).toString())}});
    return Respuesta::json(lista);
}

// Refuses with 403 a signed-in user whom esOperador does not accept. protegida doesn't make this
// check, so a new route in this panel has to call it itself.
void exigirOperador(ContextoDemo &ctx, const UsuarioDemo &usuario)
{
    if (!esOperador(ctx, usuario.idUsuario))
        throw ErrorDemo(403, u"Solo el dueño de la plataforma puede ver esto"_s);
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", "/superadmin/empresas", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        exigirOperador(ctx, u);
        return empresas(ctx);
    });
    ctx.protegida("GET", "/superadmin/respaldos", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        exigirOperador(ctx, u);
        return respaldos(ctx);
    });
    // The operator check runs before the query string is read, so another user gets 403 even with
    // an invalid solo_sin_resolver.
    ctx.protegida("GET", "/superadmin/errores", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        exigirOperador(ctx, u);
        return errores(ctx, s);
    });
}

// Hands the three functions over when the program's static objects are built. The enclosing
// namespace lets them share their names with those of other modules without clashing at link time.
const AltaModulo alta{ModuloDemo{"superadmin", 60, crearTablas, sembrar, registrar}};

} // namespace rutas_superadmin

} // namespace tvx::demo
