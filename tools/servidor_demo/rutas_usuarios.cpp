// The company's users as the administrator manages them: list, create, edit, delete, password
// reset and the PIN for paired PCs. Each write leaves its line in the audit log.
#include "contexto_demo.h"

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_usuarios {

// Lets an administrator manage the users of their own company, and of no other. Each route checks
// exigirAdministrador and then, for work on one user, loads that user through usuarioDeEmpresa,
// which answers 404 outside the company. Checks come before writes; a change and its audit line
// share one transaction, so neither is kept without the other. kColumnas and usuarioJson form a
// pair that gives users the same JSON shape in the list, in the replies to writes and in the
// internal checks.
constexpr int largoMinimoClave = 8;

// This module has no tables or rows of its own and works on usuarios, sesiones and ventas. The
// empty functions fill the places that ModuloDemo expects.
void crearTablas(ContextoDemo &) {}
void sembrar(ContextoDemo &, const OpcionesSiembra &) {}

// Reads by position, so the order here must match kColumnas exactly; a column added in one place
// has to be added in the other. The flags arrive as 0 or 1, and an SQL NULL converts to 0 and so
// to false.
Json usuarioJson(const QSqlQuery &q)
{
    return Json{
        {"id_usuario", aStd(q.value(0).toString())},    {"id_empresa", aStd(q.value(1).toString())},
        {"nombre", aStd(q.value(2).toString())},        {"email", aStd(q.value(3).toString())},
        {"rol", aStd(q.value(4).toString())},           {"activo", q.value(5).toInt() == 1},
        {"tiene_password", q.value(6).toInt() == 1},    {"tiene_pin", q.value(7).toInt() == 1},
        {"correo_provisional", q.value(8).toInt() == 1}};
}

// Whether a password is set is judged by the length of huella_clave: 32 means a derived hash, so
// what sinClave() stores must have another length. The text ends after "FROM usuarios " with a
// space, ready for a WHERE clause.
const QString kColumnas = u"id_usuario, id_empresa, nombre, email, rol, activo, "
                          "length(huella_clave) = 32, pin_huella IS NOT NULL, correo_provisional "
                          "FROM usuarios "_s;

// The user, who must belong to the administrator's company.
Json usuarioDeEmpresa(ContextoDemo &ctx, const UsuarioDemo &admin, const QString &idUsuario)
{
    // The company is part of the search, so a user of another company gets the same 404 as an
    // unknown id.
    QSqlQuery q = ctx.sql(u"SELECT "_s + kColumnas + u"WHERE id_usuario = ? AND id_empresa = ?"_s,
                          {idUsuario, admin.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Usuario no encontrado"_s);
    return usuarioJson(q);
}

// Meant for the objects made by usuarioJson, whose text fields are filled in. at() throws if the
// key is missing, and get() throws if the value isn't text.
QString textoJson(const Json &usuario, const char *clave)
{
    return deStd(usuario.at(clave).get<std::string>());
}

// A missing field and a JSON null both give nullopt; another type is refused with 422. An empty
// string is returned as a value, and the caller decides what it means.
std::optional<QString> textoOpcional(const Json &cuerpo, const char *clave)
{
    const auto it = cuerpo.find(clave);
    if (it == cuerpo.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ErrorDemo(422, u"El campo \"%1\" debe ser texto"_s.arg(QLatin1String(clave)));
    return deStd(it->get<std::string>());
}

// The match is exact, so "Cajero" with a capital letter is refused.
void validarRol(const QString &rol)
{
    if (rol != u"administrador"_s && rol != u"cajero"_s && rol != u"almacenista"_s)
        throw ErrorDemo(422, u"Rol inválido"_s);
}

// Accepts exactly six characters from 0 to 9. The PIN stays text, so "004512" keeps its zeros.
void validarPin(const QString &pin)
{
    if (pin.size() != 6 ||
        !std::all_of(pin.cbegin(), pin.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        throw ErrorDemo(422, u"El PIN debe tener 6 dígitos."_s);
}

// Counts the characters as sent, spaces included: seven are refused and eight pass.
void validarClave(const QString &clave)
{
    if (clave.size() < largoMinimoClave)
        throw ErrorDemo(
            422, u"La contraseña debe tener al menos %1 caracteres."_s.arg(largoMinimoClave));
}

// Creates a user after checking the whole request, so a refused one writes nothing. A cashier or
// warehouse user may be created without e-mail, password or PIN; an administrator must have the
// first two and may not have the third.
Respuesta crear(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    const Json &cuerpo = cuerpoObjeto(s);
    // The body has to name the administrator's own company; the insert then takes the id from
    // admin and not from the body.
    exigirEmpresa(admin, textoRequerido(cuerpo, "id_empresa"));
    const QString nombre = textoRequerido(cuerpo, "nombre").trimmed();
    if (nombre.isEmpty())
        throw ErrorDemo(422, u"El nombre es obligatorio"_s);
    const QString rol = textoRequerido(cuerpo, "rol");
    validarRol(rol);
    const QString email = textoOpcional(cuerpo, "email").value_or(QString()).trimmed().toLower();
    // Not trimmed, since spaces may be part of a password. An empty one counts as not given, and
    // so does an empty PIN.
    const QString clave = textoOpcional(cuerpo, "password").value_or(QString());
    const QString pin = textoOpcional(cuerpo, "pin").value_or(QString());
    if (rol == u"administrador"_s && (email.isEmpty() || clave.isEmpty()))
        throw ErrorDemo(422, u"Un administrador necesita correo y contraseña"_s);
    if (!clave.isEmpty())
        validarClave(clave);
    if (!pin.isEmpty())
        validarPin(pin);
    if (!pin.isEmpty() && rol == u"administrador"_s)
        throw ErrorDemo(422, u"Los administradores entran con correo y contraseña"_s);
    // Looks through all companies, not just this one, so an e-mail can belong to one user on the
    // whole server.
    if (!email.isEmpty() && ctx.sql(u"SELECT 1 FROM usuarios WHERE email = ?"_s, {email}).next())
        throw ErrorDemo(409, u"Ya existe un usuario con ese correo"_s);

    const QString id = nuevoUuid();
    const QByteArray sal = textoAleatorio(16).toLatin1();
    // The PIN has its own salt, so either secret can be changed later without touching the other.
    const QByteArray salPin = textoAleatorio(16).toLatin1();
    ctx.enTransaccion([&] {
        // Without an e-mail the row gets a provisional one and correo_provisional is set, which
        // later stops actualizar from making this user an administrator. Without a password
        // sinClave() takes the place of the hash. Without a PIN both PIN columns stay NULL, which
        // is what tiene_pin is read from.
        ctx.sql(u"INSERT INTO usuarios (id_usuario, id_empresa, nombre, email, rol, sal, "
                "huella_clave, version_legal, pin_sal, pin_huella, correo_provisional) "
                "VALUES (?,?,?,?,?,?,?,NULL,?,?,?)"_s,
                {id, admin.idEmpresa, nombre, email.isEmpty() ? correoProvisional(id) : email, rol,
                 sal, clave.isEmpty() ? sinClave() : derivarClave(clave, sal),
                 pin.isEmpty() ? QVariant() : salPin,
                 pin.isEmpty() ? QVariant() : derivarClave(pin, salPin), email.isEmpty()});
        registrarAuditoria(ctx, admin, u"usuario.creado"_s, nombre + u" ("_s + rol + u')');
    });
    // Read back from the table, so the reply shows what was stored.
    return Respuesta::json(usuarioDeEmpresa(ctx, admin, id), 201);
}

// Changes the role, the active flag or both; other fields in the body are ignored. The state
// before the change decides what counts as a change, which checks apply and what the audit log
// says.
Respuesta actualizar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    const QString id = segmentoRuta(s, 1);
    const Json antes = usuarioDeEmpresa(ctx, admin, id);
    const Json &cuerpo = cuerpoObjeto(s);
    const std::optional<QString> rol = textoOpcional(cuerpo, "rol");
    // Empty means the field was missing or null, which leaves the flag alone; false is a real
    // request to deactivate.
    std::optional<bool> activo;
    if (const auto it = cuerpo.find("activo"); it != cuerpo.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw ErrorDemo(422, u"El campo \"activo\" debe ser booleano"_s);
        activo = it->get<bool>();
    }
    const QString nombre = textoJson(antes, "nombre");
    const QString rolAntes = textoJson(antes, "rol");
    // Sending the current role again is not a change: it writes nothing, leaves no audit line and
    // is allowed on one's own user.
    const bool cambiaRol = rol && *rol != rolAntes;
    const bool cambiaActivo = activo && *activo != antes.at("activo").get<bool>();
    if (rol)
        validarRol(*rol);
    // Stops administrators from locking themselves out. Activating oneself is not blocked, as it
    // takes nothing away.
    if (id == admin.idUsuario && (cambiaRol || (cambiaActivo && !*activo)))
        throw ErrorDemo(409, u"No puedes cambiar tu propio rol ni desactivarte"_s);
    // Administrators sign in with e-mail and password, so a user who has only a PIN, or a
    // provisional e-mail, can't be promoted.
    if (cambiaRol && *rol == u"administrador"_s &&
        (antes.at("correo_provisional").get<bool>() || !antes.at("tiene_password").get<bool>()))
        throw ErrorDemo(422, u"Un administrador necesita correo y contraseña"_s);

    ctx.enTransaccion([&] {
        // The statement below takes the same test twice, once for each PIN column, so salt and
        // hash are cleared together. Other role changes keep the PIN.
        if (cambiaRol) {
            // Administrators sign in with e-mail and password only: their PIN goes.
            ctx.sql(u"UPDATE usuarios SET rol = ?, pin_sal = CASE WHEN ? THEN NULL ELSE pin_sal "
                    "END, pin_huella = CASE WHEN ? THEN NULL ELSE pin_huella END "
                    "WHERE id_usuario = ?"_s,
                    {*rol, *rol == u"administrador"_s, *rol == u"administrador"_s, id});
            registrarAuditoria(ctx, admin, u"usuario.rol_cambiado"_s,
                               nombre + u": "_s + rolAntes + u" → "_s + *rol);
        }
        if (cambiaActivo) {
            ctx.sql(u"UPDATE usuarios SET activo = ? WHERE id_usuario = ?"_s, {*activo, id});
            // Deactivating deletes the user's sessions in the same transaction. Activating doesn't
            // bring them back, so the user has to sign in again.
            if (!*activo)
                ctx.sql(u"DELETE FROM sesiones WHERE id_usuario = ?"_s, {id});
            registrarAuditoria(ctx, admin,
                               *activo ? u"usuario.activado"_s : u"usuario.desactivado"_s, nombre);
        }
    });
    return Respuesta::json(usuarioDeEmpresa(ctx, admin, id));
}

// Deletes a user for good, with three refusals in order: 404 if not in the company, 409 for one's
// own user and 409 if the user has sales.
Respuesta eliminar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    const QString id = segmentoRuta(s, 1);
    const Json usuario = usuarioDeEmpresa(ctx, admin, id);
    if (id == admin.idUsuario)
        throw ErrorDemo(409, u"No puedes eliminar tu propio usuario"_s);
    // Sales refer to their user by id, so deleting the user would leave them pointing at nobody.
    // One row is enough to know.
    if (ctx.sql(u"SELECT 1 FROM ventas WHERE id_usuario = ? LIMIT 1"_s, {id}).next())
        throw ErrorDemo(409, u"El usuario tiene ventas registradas; desactívalo en su lugar"_s);
    ctx.enTransaccion([&] {
        ctx.sql(u"DELETE FROM sesiones WHERE id_usuario = ?"_s, {id});
        ctx.sql(u"DELETE FROM usuarios WHERE id_usuario = ?"_s, {id});
        // The name comes from the copy loaded before the delete, since the row is already gone
        // here.
        registrarAuditoria(ctx, admin, u"usuario.eliminado"_s, textoJson(usuario, "nombre"));
    });
    return Respuesta::json(Json{{"mensaje", "Usuario eliminado"}});
}

// Sets a new password without asking for the old one. It also works for a user created without a
// password, who from then on shows tiene_password as true. Administrators who reset their own lose
// their own sessions too.
Respuesta resetearClave(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    const QString id = segmentoRuta(s, 1);
    const Json usuario = usuarioDeEmpresa(ctx, admin, id);
    const QString clave = textoRequerido(cuerpoObjeto(s), "password_nueva");
    validarClave(clave);
    // The hash is made with this new salt, so both columns must be written in the same UPDATE.
    const QByteArray sal = textoAleatorio(16).toLatin1();
    ctx.enTransaccion([&] {
        ctx.sql(u"UPDATE usuarios SET sal = ?, huella_clave = ? WHERE id_usuario = ?"_s,
                {sal, derivarClave(clave, sal), id});
        // The old password's sessions end with it.
        ctx.sql(u"DELETE FROM sesiones WHERE id_usuario = ?"_s, {id});
        registrarAuditoria(ctx, admin, u"usuario.password_restablecida"_s,
                           textoJson(usuario, "nombre"));
    });
    return Respuesta::json(Json{{"mensaje", "Contraseña restablecida"}});
}

// Serves both PIN routes. With quitar the body isn't read and the role isn't checked, so removing
// a PIN works for any user of the company, even one who has none.
Respuesta ponerPin(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin, bool quitar)
{
    const QString id = segmentoRuta(s, 1);
    const Json usuario = usuarioDeEmpresa(ctx, admin, id);
    QString pin;
    if (!quitar) {
        pin = textoRequerido(cuerpoObjeto(s), "pin");
        validarPin(pin);
        if (textoJson(usuario, "rol") == u"administrador"_s)
            throw ErrorDemo(422, u"Los administradores entran con correo y contraseña"_s);
    }
    const QByteArray sal = textoAleatorio(16).toLatin1();
    ctx.enTransaccion([&] {
        // Salt and hash are set or cleared together. When the PIN is removed, the salt made above
        // is simply not used.
        ctx.sql(u"UPDATE usuarios SET pin_sal = ?, pin_huella = ? WHERE id_usuario = ?"_s,
                {quitar ? QVariant() : sal, quitar ? QVariant() : derivarClave(pin, sal), id});
        registrarAuditoria(ctx, admin,
                           quitar ? u"usuario.pin_quitado"_s : u"usuario.pin_asignado"_s,
                           textoJson(usuario, "nombre"));
    });
    return Respuesta::json(Json{{"mensaje", quitar ? "PIN eliminado" : "PIN asignado"}});
}

void registrar(ContextoDemo &ctx)
{
    // One path shape serves the company's list (GET) and one user (PUT, DELETE).
    const Ruta uno = Ruta::regex(u"^/usuarios/[^/]+$"_s);
    ctx.protegida("GET", uno, [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
        exigirAdministrador(admin);
        // In this route the segment is a company id, not a user id as in PUT and DELETE, so it is
        // compared with the administrator's company.
        exigirEmpresa(admin, segmentoRuta(s, 1));
        QSqlQuery q = ctx.sql(u"SELECT "_s + kColumnas + u"WHERE id_empresa = ? ORDER BY nombre"_s,
                              {admin.idEmpresa});
        Json lista = Json::array();
        while (q.next())
            lista.push_back(usuarioJson(q));
        return Respuesta::json(lista);
    });
    // The role is checked before the body is read, so a cashier gets that refusal and not an error
    // about the fields.
    ctx.protegida("POST", "/usuarios", [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
        exigirAdministrador(admin);
        return crear(ctx, s, admin);
    });
    ctx.protegida("PUT", uno, [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
        exigirAdministrador(admin);
        return actualizar(ctx, s, admin);
    });
    ctx.protegida("DELETE", uno, [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
        exigirAdministrador(admin);
        return eliminar(ctx, s, admin);
    });
    // The "uno" pattern allows no further slash after the id, so it can't match this longer path
    // or the two below.
    ctx.protegida("POST", Ruta::regex(u"^/usuarios/[^/]+/resetear-password$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      return resetearClave(ctx, s, admin);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/usuarios/[^/]+/establecer-pin$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      return ponerPin(ctx, s, admin, false);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/usuarios/[^/]+/quitar-pin$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      return ponerPin(ctx, s, admin, true);
                  });
}

// After the account (its users table) and the sales it checks before a deletion.
const AltaModulo alta{ModuloDemo{"usuarios", 35, crearTablas, sembrar, registrar}};

} // namespace rutas_usuarios

} // namespace tvx::demo
