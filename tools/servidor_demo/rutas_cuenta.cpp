// The company, its users and their sign-in: login, profile, token renewal with rotation and
// expiry, sign-out, legal acceptance and e-mail verification.
#include "contexto_demo.h"
#include "rutas_seguridad_cuenta.h"
#include "tokens_falsos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>

namespace tvx::demo {

namespace rutas_cuenta {

// The count is not stored beside the hash, so seeding and login must agree on it: after a change
// here, the hashes already in a store no longer match the right password or PIN.
constexpr int iteracionesClave = 20000;
// Works out to 2,592,000 seconds. Each renewal opens a new session with the full term, so a client
// that keeps renewing stays signed in.
constexpr qint64 vigenciaRefrescoSegundos = 30LL * 24 * 3600;
// usuarioJson compares this text with the one in the user's row. Changing it makes each user who
// accepted an earlier text show requiere_re_aceptar_legal as true until they accept again.
const char *const versionLegal = "2026-01";

// The insert, the lookup and the deletes on sesiones all go through this function. They must keep
// doing so, because a token is found by hashing what the client sends and comparing hashes.
QString huella(const QString &token)
{
    return huellaTexto(token);
}

// Can run on a store that already has its tables. IF NOT EXISTS leaves an existing table as it is,
// so a column added only to the CREATE text would never reach older stores.
void crearTablas(ContextoDemo &ctx)
{
    ctx.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS empresas ("
                           "id_empresa TEXT PRIMARY KEY, nombre TEXT NOT NULL, razon_social TEXT,"
                           "rfc TEXT, telefono TEXT, direccion TEXT, ciudad TEXT, estado TEXT,"
                           "codigo_postal TEXT, zona_horaria TEXT NOT NULL)"));
    ctx.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS usuarios ("
                           "id_usuario TEXT PRIMARY KEY, id_empresa TEXT NOT NULL,"
                           "nombre TEXT NOT NULL, email TEXT NOT NULL UNIQUE, rol TEXT NOT NULL,"
                           "sal BLOB NOT NULL, huella_clave BLOB NOT NULL,"
                           "activo INTEGER NOT NULL DEFAULT 1, version_legal TEXT)"));
    // Added after the first stores were seeded: older stores gain them here.
    asegurarColumna(ctx, QStringLiteral("usuarios"), QStringLiteral("pin_sal"),
                    QStringLiteral("BLOB"));
    asegurarColumna(ctx, QStringLiteral("usuarios"), QStringLiteral("pin_huella"),
                    QStringLiteral("BLOB"));
    // A NOT NULL column added to a table with rows needs a default to fill them; here existing
    // users get 0.
    asegurarColumna(ctx, QStringLiteral("usuarios"), QStringLiteral("correo_provisional"),
                    QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    asegurarColumna(ctx, QStringLiteral("usuarios"), QStringLiteral("es_super_admin"),
                    QStringLiteral("INTEGER NOT NULL DEFAULT 0"));
    // One row holds both halves of a token pair, so deleting it by either hash ends both. Nothing
    // makes id_usuario unique: a user may hold several sessions at once. Expiry times are whole
    // seconds on the clock of ctx.
    ctx.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS sesiones ("
                           "huella_acceso TEXT PRIMARY KEY, huella_refresco TEXT NOT NULL UNIQUE,"
                           "id_usuario TEXT NOT NULL, acceso_expira INTEGER NOT NULL,"
                           "refresco_expira INTEGER NOT NULL)"));
}

// The ids are fixed and the inserts are plain, so a second run on the same store would collide
// with the primary keys.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &opciones)
{
    const QString empresa = ContextoDemo::idEmpresaDemo();
    // Values go in by position and must follow the column order of crearTablas.
    ctx.sql(QStringLiteral("INSERT INTO empresas VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {empresa, QStringLiteral("Refaccionaria Demo"),
             QStringLiteral("Refaccionaria Demo S.A. de C.V."), QStringLiteral("RDE200101AB1"),
             QStringLiteral("33 3615 2040"), QStringLiteral("Av. Revolución 1450, Col. Centro"),
             QStringLiteral("Guadalajara"), QStringLiteral("Jalisco"), QStringLiteral("44100"),
             QStringLiteral("America/Mexico_City")});
    struct Alta
    {
        const char *id;
        const char *nombre;
        // Null for a user without an address. The column is NOT NULL UNIQUE, so correoProvisional
        // builds a filler from the id and correo_provisional is set.
        const char *email;
        const char *rol;
        // When false, sinClave() fills huella_clave, which may not be NULL.
        bool conClave;
        // When false, both pin columns stay NULL.
        bool conPin;
    };
    // The administrator also holds the platform operator's flag, so the demo shows that panel.
    for (const Alta &alta : {Alta{"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a01", "Laura Méndez",
                                  "admin@refaccionaria-demo.mx", "administrador", true, false},
                             Alta{"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a02", "Jorge Ramírez",
                                  "cajero@refaccionaria-demo.mx", "cajero", true, true},
                             Alta{"9b0e5a3c-1f2d-4e6a-8c7b-0a1d2e3f4a03", "Miguel Ángel Torres",
                                  nullptr, "almacenista", false, true}}) {
        const QString id = QString::fromUtf8(alta.id);
        // Password and PIN each get their own salt. The same bytes must go to derivarClave and to
        // the store, or a later check could not rebuild the hash.
        const QByteArray sal = textoAleatorio(16).toLatin1();
        const QByteArray salPin = textoAleatorio(16).toLatin1();
        // Columns are named because some are added after the table is created; activo is left out
        // and takes its default of 1. The role is compared through string_view so that the text is
        // compared, not the pointers.
        ctx.sql(
            QStringLiteral("INSERT INTO usuarios (id_usuario, id_empresa, nombre, email, rol, "
                           "sal, huella_clave, version_legal, pin_sal, pin_huella, "
                           "correo_provisional, es_super_admin) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, empresa, QString::fromUtf8(alta.nombre),
             alta.email ? QString::fromUtf8(alta.email) : correoProvisional(id),
             QString::fromUtf8(alta.rol), sal,
             alta.conClave ? derivarClave(opciones.claveDemo, sal) : sinClave(),
             QString::fromUtf8(versionLegal), alta.conPin ? salPin : QVariant(),
             alta.conPin ? derivarClave(opciones.pinDemo, salPin) : QVariant(), !alta.email,
             alta.rol == std::string_view("administrador")});
    }
}

// Builds the user object shared by login, /auth/me and legal acceptance. The inner join means that
// a user whose company row is missing gives no row either, and ends in the same 401.
Json usuarioJson(ContextoDemo &ctx, const QString &idUsuario)
{
    QSqlQuery q = ctx.sql(
        QStringLiteral("SELECT u.id_usuario, u.id_empresa, u.nombre, u.email, u.rol, "
                       "u.version_legal, e.nombre, e.zona_horaria FROM usuarios u "
                       "JOIN empresas e ON e.id_empresa = u.id_empresa WHERE u.id_usuario = ?"),
        {idUsuario});
    if (!q.next())
        throw ErrorDemo(401, QStringLiteral("Token inválido o expirado"));
    // A NULL version_legal reads as an empty string, which differs from versionLegal, so a user
    // who never accepted is asked to.
    Json usuario{{"id_usuario", aStd(q.value(0).toString())},
                {"id_empresa", aStd(q.value(1).toString())},
                {"nombre", aStd(q.value(2).toString())},
                {"email", aStd(q.value(3).toString())},
                {"rol", aStd(q.value(4).toString())},
                {"empresa",
                 {{"id_empresa", aStd(q.value(1).toString())},
                  {"nombre", aStd(q.value(6).toString())},
                  {"zona_horaria", aStd(q.value(7).toString())}}},
                {"requiere_re_aceptar_legal", q.value(5).toString() != QLatin1String(versionLegal)},
                {"es_super_admin", esOperador(ctx, idUsuario)},
                {"totp_habilitado", false},
                {"email_2fa_habilitado", false},
                {"email_verificado", true}};
    anotarDosPasos(ctx, idUsuario, usuario);
    return usuario;
}

// A new token pair for the user; only their hashes are stored.
Json abrirSesion(ContextoDemo &ctx, const QString &idUsuario)
{
    const QString acceso = textoAleatorio();
    const QString refresco = textoAleatorio();
    const qint64 ahora = ctx.ahoraSegundos();
    // Clears expired sessions of all users whenever one is opened. It goes by the refresh expiry,
    // since a row whose access token has run out can still be renewed. The <= is the exact
    // complement of the > in renovar.
    ctx.sql(QStringLiteral("DELETE FROM sesiones WHERE refresco_expira <= ?"), {ahora});
    // With ahora at 1,000,000 the refresh token lasts until 3,592,000. The plain tokens exist only
    // in the returned JSON and cannot be read back from the store.
    ctx.sql(QStringLiteral("INSERT INTO sesiones VALUES (?,?,?,?,?)"),
            {huella(acceso), huella(refresco), idUsuario, ahora + ctx.vigenciaAccesoSegundos(),
             ahora + vigenciaRefrescoSegundos});
    return Json{{"access_token", aStd(acceso)},
                {"refresh_token", aStd(refresco)},
                {"token_type", "bearer"}};
}

// Checks run in order: body shape, then credentials, then company. The 403 for a wrong company is
// therefore seen only by someone who gave the right password.
Respuesta login(ContextoDemo &ctx, const Solicitud &solicitud)
{
    const Json &cuerpo = cuerpoObjeto(solicitud);
    // Stops at the first problem, so a body lacking both fields reports only the e-mail.
    for (const char *campo : {"email", "password"}) {
        const auto it = cuerpo.find(campo);
        if (it == cuerpo.end())
            return errorValidacion(campo, QStringLiteral("Field required"), "missing");
        if (!it->is_string())
            return errorValidacion(campo, QStringLiteral("Input should be a valid string"),
                                   "string_type");
    }
    // The address is trimmed and lowered before the exact match, so stored addresses have to be in
    // lower case. The password is used just as sent, spaces included.
    const QString email = textoRequerido(cuerpo, "email").trimmed().toLower();
    const QString clave = textoRequerido(cuerpo, "password");
    QSqlQuery q = ctx.sql(QStringLiteral("SELECT id_usuario, sal, huella_clave, id_empresa FROM "
                                         "usuarios WHERE email = ? AND activo = 1"),
                          {email});
    // next() must come first, as it moves the query onto the row whose salt is read. An unknown
    // address, an inactive user and a wrong password get the same answer.
    if (!q.next() || derivarClave(clave, q.value(1).toByteArray()) != q.value(2).toByteArray())
        return Respuesta::error(401, QStringLiteral("Correo o contraseña incorrectos"));
    const QString idUsuario = q.value(0).toString();
    // The company is optional: absent or null passes. Anything else must equal the user's company
    // as a JSON string, so a number is refused too.
    if (const auto it = cuerpo.find("id_empresa");
        it != cuerpo.end() && !it->is_null() && *it != Json(aStd(q.value(3).toString())))
        return Respuesta::error(403, QStringLiteral("No tienes acceso a esta empresa"));
    return Respuesta::json(iniciarSesion(ctx, idUsuario));
}

Respuesta renovar(ContextoDemo &ctx, const Solicitud &solicitud)
{
    const Json &cuerpo = cuerpoObjeto(solicitud);
    const QString refresco = textoRequerido(cuerpo, "refresh_token");
    const qint64 ahora = ctx.ahoraSegundos();
    // Expiry is part of the query, so an unknown token and an expired one get the same reply. The
    // access token's expiry is not looked at: renewal works after it has run out.
    QSqlQuery q = ctx.sql(QStringLiteral("SELECT id_usuario FROM sesiones WHERE huella_refresco = "
                                         "? AND refresco_expira > ?"),
                          {huella(refresco), ahora});
    if (!q.next())
        return test::respuestaRefrescoInvalido();
    const QString idUsuario = q.value(0).toString();
    Json sesion;
    // The refresh token works once: the old pair goes as the new one comes.
    ctx.enTransaccion([&] {
        // The deleted row also holds the old access token's hash, so that token stops matching a
        // session as well. Delete and insert share one transaction because they replace one
        // session with another.
        ctx.sql(QStringLiteral("DELETE FROM sesiones WHERE huella_refresco = ?"),
                {huella(refresco)});
        sesion = abrirSesion(ctx, idUsuario);
    });
    // Unlike the login reply, this one carries only the tokens, without "usuario".
    return Respuesta::json(sesion);
}

// Either token is enough to end the session, and the reply is the same whether or not a row was
// deleted. The body is optional, hence the checks by hand.
Respuesta cerrarSesion(ContextoDemo &ctx, const Solicitud &solicitud)
{
    if (solicitud.json && solicitud.json->is_object()) {
        const auto it = solicitud.json->find("refresh_token");
        if (it != solicitud.json->end() && it->is_string())
            ctx.sql(QStringLiteral("DELETE FROM sesiones WHERE huella_refresco = ?"),
                    {huella(deStd(it->get<std::string>()))});
    }
    const QString acceso = test::tokenBearer(solicitud);
    if (!acceso.isEmpty())
        ctx.sql(QStringLiteral("DELETE FROM sesiones WHERE huella_acceso = ?"), {huella(acceso)});
    return Respuesta::json(Json{{"mensaje", "Sesión cerrada"}});
}

// The handlers hold ctx by reference, so it must outlive the routes.
void registrar(ContextoDemo &ctx)
{
    ctx.publica("POST", "/auth/login", [&ctx](const Solicitud &s) { return login(ctx, s); });
    ctx.publica("POST", "/auth/refrescar-token",
                [&ctx](const Solicitud &s) { return renovar(ctx, s); });
    ctx.publica("POST", "/auth/logout",
                [&ctx](const Solicitud &s) { return cerrarSesion(ctx, s); });
    // The demo users have no second factor: no challenge is ever valid.
    ctx.publica("POST", "/auth/verificar-2fa", [](const Solicitud &) {
        return Respuesta::error(401, QStringLiteral("Código inválido o expirado"));
    });
    ctx.protegida("GET", "/auth/me", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        return Respuesta::json(usuarioJson(ctx, u.idUsuario));
    });
    ctx.protegida("POST", "/auth/aceptar-legal", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        // The version comes from the server, not from the body. Reading the user again afterwards
        // makes the reply show requiere_re_aceptar_legal as false.
        ctx.sql(QStringLiteral("UPDATE usuarios SET version_legal = ? WHERE id_usuario = ?"),
                {QString::fromUtf8(versionLegal), u.idUsuario});
        return Respuesta::json(usuarioJson(ctx, u.idUsuario));
    });
    ctx.protegida("POST", "/auth/email/verificar", [](const Solicitud &s, const UsuarioDemo &) {
        textoRequerido(cuerpoObjeto(s), "codigo");
        return Respuesta::json(Json{{"mensaje", "Correo verificado"}});
    });
    ctx.protegida("POST", "/auth/email/reenviar-verificacion",
                  [](const Solicitud &, const UsuarioDemo &) {
                      return Respuesta::json(Json{{"mensaje", "Tu correo ya está verificado"}});
                  });
    // Client error reports are accepted and counted, never logged: they may hold anything.
    ctx.publica("POST", "/errores/reportar-cliente", [](const Solicitud &s) {
        cuerpoObjeto(s);
        return Respuesta::json(Json{{"ok", true}});
    });
}

// Constructing this object hands over the module's three functions; nothing else in the file calls
// them.
const AltaModulo alta{ModuloDemo{"cuenta", 0, crearTablas, sembrar, registrar}};

} // namespace rutas_cuenta

// PBKDF2 with SHA-256, giving 32 bytes. The same text and salt always give the same bytes, which
// is how login checks a password without the store holding it. PINs use it too.
QByteArray derivarClave(const QString &clave, const QByteArray &sal)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, clave.toUtf8(), sal,
                                              rutas_cuenta::iteracionesClave, 32);
}

// Joins the token pair and the user object into one reply. It checks no credentials, so the caller
// must already have established who the user is.
Json iniciarSesion(ContextoDemo &ctx, const QString &idUsuario)
{
    Json sesion = rutas_cuenta::abrirSesion(ctx, idUsuario);
    sesion["usuario"] = rutas_cuenta::usuarioJson(ctx, idUsuario);
    return sesion;
}

// Reads the store on every call, so a changed flag counts from the next one. An unknown user gives
// false.
bool esOperador(ContextoDemo &ctx, const QString &idUsuario)
{
    QSqlQuery q = ctx.sql(
        QStringLiteral("SELECT es_super_admin FROM usuarios WHERE id_usuario = ?"), {idUsuario});
    return q.next() && q.value(0).toInt() == 1;
}

} // namespace tvx::demo
