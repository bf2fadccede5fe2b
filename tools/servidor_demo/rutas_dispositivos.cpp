// Paired PCs: the administrator's list, pairing and revocation, and the PIN sign-in a paired PC
// offers its cashiers (the user list and the sign-in itself, both checked by the device secret).
#include "contexto_demo.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace tvx::demo {

namespace rutas_dispositivos {

// Compared with QString::size(), which counts UTF-16 units, after extra spaces have been removed.
constexpr int largoMaximoNombre = 80;
// A six-digit PIN falls to guessing unless wrong tries stop it for a while.
constexpr int intentosPin = 5;
// Sets both the length of the lock and the number shown in its message, so the two agree.
constexpr int minutosBloqueoPin = 5;

void crearTablas(ContextoDemo &ctx)
{
    // Null dates carry meaning: no ultimo_uso_en is a device never used, and no revocado_en is one
    // still paired.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS dispositivos ("
            "id_dispositivo TEXT PRIMARY KEY, id_empresa TEXT NOT NULL, nombre TEXT NOT NULL,"
            "huella_secreto TEXT NOT NULL, creado_en TEXT NOT NULL, ultimo_uso_en TEXT,"
            "revocado_en TEXT)"_s);
    // One row per user and not per device, so wrong tries made on different PCs add up to the same
    // lock.
    ctx.sql(u"CREATE TABLE IF NOT EXISTS intentos_pin ("
            "id_usuario TEXT PRIMARY KEY, fallidos INTEGER NOT NULL, bloqueado_hasta TEXT)"_s);
}

void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // Their secrets were shown once, when they were paired: only the hashes remain.
    struct Alta
    {
        const char *nombre;
        // In hours, so 24 * 40 is forty days ago.
        double creadoHaceHoras;
        double usadoHaceHoras;    // < 0: never
        double revocadoHaceHoras; // < 0: still paired
    };
    // The laptop's dates have to make sense together: paired 90 days ago, last used 21 days ago
    // and revoked 20 days ago.
    for (const Alta &alta : {Alta{"Caja 1 (mostrador)", 24 * 40, 3, -1},
                             Alta{"Laptop de bodega", 24 * 90, 24 * 21, 24 * 20}})
        ctx.sql(u"INSERT INTO dispositivos VALUES (?,?,?,?,?,?,?)"_s,
                {nuevoUuid(), ContextoDemo::idEmpresaDemo(), QString::fromUtf8(alta.nombre),
                 huellaTexto(textoAleatorio()), haceHorasIso(alta.creadoHaceHoras),
                 alta.usadoHaceHoras < 0 ? QVariant() : haceHorasIso(alta.usadoHaceHoras),
                 alta.revocadoHaceHoras < 0 ? QVariant() : haceHorasIso(alta.revocadoHaceHoras)});
}

// The company of a paired, unrevoked device whose secret matches; 401 or 403 otherwise.
QString empresaDeDispositivo(ContextoDemo &ctx, const QString &idDispositivo,
                             const QString &secreto)
{
    QSqlQuery q = ctx.sql(u"SELECT id_empresa, huella_secreto, revocado_en FROM dispositivos "
                          "WHERE id_dispositivo = ?"_s,
                          {idDispositivo});
    // The order of the tests matters: next() must succeed before the row's values can be read. An
    // unknown device and a wrong secret give the same 401.
    if (secreto.isEmpty() || !q.next() || q.value(1).toString() != huellaTexto(secreto))
        throw ErrorDemo(401, u"Dispositivo no reconocido"_s);
    // Reached only after the secret has matched, so a caller without it is not told that the
    // device was revoked.
    if (!q.value(2).isNull())
        throw ErrorDemo(403, u"Este dispositivo fue revocado"_s);
    return q.value(0).toString();
}

Respuesta listar(ContextoDemo &ctx, const QString &idEmpresa)
{
    // IS NOT NULL evaluates to 0 or 1, which puts the paired devices before the revoked ones,
    // newest first within each group. The secret's hash is not selected and so does not reach the
    // list.
    QSqlQuery q = ctx.sql(u"SELECT id_dispositivo, nombre, creado_en, ultimo_uso_en, revocado_en "
                          "FROM dispositivos WHERE id_empresa = ? "
                          "ORDER BY revocado_en IS NOT NULL, creado_en DESC"_s,
                          {idEmpresa});
    Json lista = Json::array();
    while (q.next())
        lista.push_back(Json{{"id_dispositivo", aStd(q.value(0).toString())},
                             {"nombre", aStd(q.value(1).toString())},
                             {"creado_en", aStd(q.value(2).toString())},
                             {"ultimo_uso_en", textoONulo(q, 3)},
                             {"revocado_en", textoONulo(q, 4)}});
    return Respuesta::json(lista);
}

// The plain secret exists only in this response, while the table receives its hash. A PC that
// loses it has to be paired again.
Respuesta emparejar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    // simplified() trims the ends and collapses inner spaces, so "  Caja   1 " becomes "Caja 1".
    // Both checks below apply to that form, and a name of only spaces ends up empty.
    const QString nombre = textoRequerido(cuerpoObjeto(s), "nombre").simplified();
    if (nombre.isEmpty())
        throw ErrorDemo(422, u"El nombre del dispositivo es obligatorio"_s);
    if (nombre.size() > largoMaximoNombre)
        throw ErrorDemo(422, u"El nombre admite a lo más %1 caracteres"_s.arg(largoMaximoNombre));
    const QString id = nuevoUuid();
    const QString secreto = textoAleatorio();
    // The device and its audit entry are written in one transaction because they record the same
    // event.
    ctx.enTransaccion([&] {
        ctx.sql(u"INSERT INTO dispositivos VALUES (?,?,?,?,?,NULL,NULL)"_s,
                {id, admin.idEmpresa, nombre, huellaTexto(secreto), ahoraIso()});
        registrarAuditoria(ctx, admin, u"dispositivo.emparejado"_s, nombre);
    });
    return Respuesta::json(
        Json{{"id_dispositivo", aStd(id)}, {"nombre", aStd(nombre)}, {"secreto", aStd(secreto)}},
        201);
}

// The row is marked and not deleted, so the device stays in the administrator's list with its
// revocation date. A second attempt gets 409, which preserves the first date.
Respuesta revocar(ContextoDemo &ctx, const Solicitud &s, const UsuarioDemo &admin)
{
    const QString id = segmentoRuta(s, 1);
    // The company filter makes another company's device answer 404, like an unknown id.
    QSqlQuery q = ctx.sql(u"SELECT nombre, revocado_en FROM dispositivos WHERE id_dispositivo = ? "
                          "AND id_empresa = ?"_s,
                          {id, admin.idEmpresa});
    if (!q.next())
        throw ErrorDemo(404, u"Dispositivo no encontrado"_s);
    if (!q.value(1).isNull())
        throw ErrorDemo(409, u"El dispositivo ya estaba revocado"_s);
    const QString nombre = q.value(0).toString();
    ctx.enTransaccion([&] {
        ctx.sql(u"UPDATE dispositivos SET revocado_en = ? WHERE id_dispositivo = ?"_s,
                {ahoraIso(), id});
        registrarAuditoria(ctx, admin, u"dispositivo.revocado"_s, nombre);
    });
    return Respuesta::json(Json{{"mensaje", "Dispositivo revocado"}});
}

// The conditions on the user must stay the same as those in pinLogin; otherwise the list would
// offer cashiers whose sign-in is then refused.
Respuesta usuariosParaPin(ContextoDemo &ctx, const Solicitud &s)
{
    // The secret travels in a header here because this is a GET; pinLogin takes it from the body.
    const QString empresa = empresaDeDispositivo(
        ctx, segmentoRuta(s, 1), QString::fromUtf8(s.encabezado("X-Device-Secret")));
    // An administrator always signs in with the full password, even with a PIN of their own.
    QSqlQuery q = ctx.sql(u"SELECT id_usuario, nombre FROM usuarios WHERE id_empresa = ? AND "
                          "activo = 1 AND pin_huella IS NOT NULL AND rol <> 'administrador' "
                          "ORDER BY nombre"_s,
                          {empresa});
    Json lista = Json::array();
    while (q.next())
        lista.push_back(Json{{"id_usuario", aStd(q.value(0).toString())},
                             {"nombre", aStd(q.value(1).toString())}});
    return Respuesta::json(lista);
}

// Checks run in a fixed order: the device, then the user's lock, then the PIN. A request from an
// unrecognised device therefore stops before it can add to anyone's count of wrong tries.
Respuesta pinLogin(ContextoDemo &ctx, const Solicitud &s)
{
    const Json &cuerpo = cuerpoObjeto(s);
    const QString idDispositivo = textoRequerido(cuerpo, "id_dispositivo");
    const QString empresa =
        empresaDeDispositivo(ctx, idDispositivo, textoRequerido(cuerpo, "secreto_dispositivo"));
    const QString idUsuario = textoRequerido(cuerpo, "id_usuario");
    const QString pin = textoRequerido(cuerpo, "pin");
    const QString bloqueo =
        u"Demasiados intentos con PIN incorrecto. Intenta de nuevo en %1 minutos o entra con tu "
        "correo y contraseña."_s.arg(minutosBloqueoPin);
    QSqlQuery intentos = ctx.sql(
        u"SELECT fallidos, bloqueado_hasta FROM intentos_pin WHERE id_usuario = ?"_s, {idUsuario});
    const bool registrado = intentos.next();
    // While the lock lasts even the correct PIN is refused, since it is not looked at. Both times
    // are in UTC.
    if (registrado && !intentos.value(1).isNull() &&
        QDateTime::fromString(intentos.value(1).toString(), Qt::ISODate) >
            QDateTime::currentDateTimeUtc())
        throw ErrorDemo(429, bloqueo);
    // A lock date still present at this point has expired, so the count starts again from zero and
    // the user gets a full set of tries.
    const qint64 fallidos =
        registrado && intentos.value(1).isNull() ? intentos.value(0).toLongLong() : 0;
    QSqlQuery q = ctx.sql(u"SELECT pin_sal, pin_huella FROM usuarios WHERE id_usuario = ? AND "
                          "id_empresa = ? AND activo = 1 AND pin_huella IS NOT NULL AND "
                          "rol <> 'administrador'"_s,
                          {idUsuario, empresa});
    // The PIN is derived again with the user's stored salt and compared with the stored result. A
    // user who is unknown, inactive, without a PIN or an administrator takes the same path as a
    // wrong PIN.
    if (!q.next() || derivarClave(pin, q.value(0).toByteArray()) != q.value(1).toByteArray()) {
        // With 4 earlier failures this one makes 5 >= 5 and locks, so the fifth wrong try already
        // answers 429 and not 401.
        const bool bloquear = fallidos + 1 >= intentosPin;
        // Stored outside enTransaccion, because the function always throws right after it and the
        // count has to remain. Replacing the row also clears an expired lock date when this try
        // does not lock again.
        ctx.sql(u"INSERT OR REPLACE INTO intentos_pin VALUES (?,?,?)"_s,
                {idUsuario, fallidos + 1,
                 bloquear ? QVariant(QDateTime::currentDateTimeUtc()
                                         .addSecs(60 * minutosBloqueoPin)
                                         .toString(Qt::ISODate))
                          : QVariant(QMetaType(QMetaType::QString))});
        if (bloquear)
            throw ErrorDemo(429, bloqueo);
        throw ErrorDemo(401, u"PIN incorrecto"_s);
    }
    Json sesion;
    // A correct PIN forgets the earlier failures, so only consecutive wrong tries lead to a lock.
    // The device's last use is updated here and nowhere else, so listing its cashiers does not
    // count as use.
    ctx.enTransaccion([&] {
        ctx.sql(u"DELETE FROM intentos_pin WHERE id_usuario = ?"_s, {idUsuario});
        ctx.sql(u"UPDATE dispositivos SET ultimo_uso_en = ? WHERE id_dispositivo = ?"_s,
                {ahoraIso(), idDispositivo});
        sesion = iniciarSesion(ctx, idUsuario);
    });
    return Respuesta::json(sesion);
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("GET", Ruta::regex(u"^/dispositivos/[^/]+$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      // The path names a company that must pass this check. Pairing and revoking
                      // carry none and work on the administrator's own company.
                      exigirEmpresa(admin, segmentoRuta(s, 1));
                      return listar(ctx, admin.idEmpresa);
                  });
    ctx.protegida("POST", "/dispositivos/emparejar",
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      return emparejar(ctx, s, admin);
                  });
    ctx.protegida("POST", Ruta::regex(u"^/dispositivos/[^/]+/revocar$"_s),
                  [&ctx](const Solicitud &s, const UsuarioDemo &admin) {
                      exigirAdministrador(admin);
                      return revocar(ctx, s, admin);
                  });
    // Before anyone signs in: the device secret stands in for a token.
    ctx.publica("GET", Ruta::regex(u"^/dispositivos/[^/]+/usuarios$"_s),
                [&ctx](const Solicitud &s) { return usuariosParaPin(ctx, s); });
    ctx.publica("POST", "/dispositivos/pin-login",
                [&ctx](const Solicitud &s) { return pinLogin(ctx, s); });
}

// Hands over this module's tables, seeding and routes under its name, as a namespace-scope object
// that needs no explicit call here.
const AltaModulo alta{ModuloDemo{"dispositivos", 5, crearTablas, sembrar, registrar}};

} // namespace rutas_dispositivos

} // namespace tvx::demo
