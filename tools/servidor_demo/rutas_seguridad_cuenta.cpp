// The account security page: the second sign-in step, the quick-sign-in PIN and the sessions
// open under the account.
//
// The demo sends no mail: the code "sent" to enable the e-mail method is always 123456. Every
// authenticator activation offers the same key (its QR picture is made once, below).
#include "rutas_seguridad_cuenta.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace tvx::demo {

namespace rutas_seguridad_cuenta {

// Keeps the second-step flags, changes the PIN and lists or closes sessions, all through SQL run
// on ctx. dos_pasos holds one row of flags per user: the confirmation routes switch a method on
// through fijarDosPasos, the deactivation route deletes the row, and anotarDosPasos reads it for
// the account's routes. The e-mail method needs its two calls in order, because the confirmation
// is refused until the start call has marked it pending. sesiones_detalle extends sesiones through
// the same huella_refresco, so closing a session removes both rows. Refusals are thrown as
// ErrorDemo with an HTTP status.
constexpr qint64 vigenciaRefrescoSegundos = 30LL * 24 * 3600;
// Offered by iniciar-activacion, demanded back by confirmar-activacion and decoded by
// codigoTotpValido, so the three must share this constant. The picture in qrPng carries the key
// too and has to be made again if the key changes.
const char *const claveTotp = "JBFHX9CSUMMI2IFV";
const char *const codigoCorreoDemo = "123456";

// "otpauth://totp/Tovaral?secret=JBFHX9CSUMMI2IFV&issuer=Tovaral" as a PNG QR code.
const char *const qrPng =
    "iVBORw0KGgoAAAANSUhEUgAAACEAAAAhAQMAAABtKlAsAAAABlBMVEUAAAD///+l2Z/dAAAAAnRSTlP/"
    "/8i138cAAAAJcEhZcwAACxIAAAsSAdLdfvwAAADLSURBVAiZY2CsPHagnqE2cWl8PYOr+emLQFJsWyCQ"
    "nPIFyK6V671fz8AYGupQz/D/FOP//wyGl4Uz6hnO//hwEsieN8vuP4P3lqq6/wwyGcJB9Qy/rm3b8Z8h"
    "xNGC6T/DqlW+7f8ZAi7zH6tnuLxj3/v/DIp2a5T+M8wqjQ7+z7CwQ+JwPUNa2D79/wwfHf/8+M9w2/uP"
    "VT2DbrEQ+3+G/xbfi/4zMN4rDPnPUBtaXwx0T0Y/UNz12pZgIPug2VSguPa0dKAaIQ/tegBc8Vg7rynd"
    "tgAAAABJRU5ErkJggg==";

void crearTablas(ContextoDemo &ctx)
{
    // A user without a row has neither method enabled. The zero defaults are needed by
    // fijarDosPasos, whose insert names only id_usuario. correo_pendiente marks an e-mail
    // activation that was started but not yet confirmed.
    ctx.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS dos_pasos ("
                           "id_usuario TEXT PRIMARY KEY, totp INTEGER NOT NULL DEFAULT 0,"
                           "correo INTEGER NOT NULL DEFAULT 0, correo_pendiente INTEGER NOT NULL "
                           "DEFAULT 0)"));
    // What a sign-in left about its device; sessions without a row show as unknown.
    ctx.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS sesiones_detalle ("
                           "huella_refresco TEXT PRIMARY KEY, user_agent TEXT, ip_address TEXT)"));
}

// Two earlier sign-ins of each demo user, so the list shows more than this PC.
void sembrar(ContextoDemo &ctx, const OpcionesSiembra &)
{
    // One instant is taken for the whole seed, so the ages of the sessions are measured from the
    // same moment for each user.
    const qint64 ahora = QDateTime::currentSecsSinceEpoch();
    QSqlQuery usuarios = ctx.sql(QStringLiteral("SELECT id_usuario FROM usuarios"));
    // The ids are collected first, so the users query has been read to its end before the inserts
    // below begin. With no users in the table, nothing is seeded.
    QStringList ids;
    while (usuarios.next())
        ids << usuarios.value(0).toString();
    struct Previa
    {
        const char *agente;
        const char *ip;
        // Age of the sign-in in seconds, subtracted from the seed's instant to place it in the
        // past.
        qint64 haceSegundos;
    };
    for (const QString &id : ids) {
        for (const Previa &p :
             {Previa{"Mozilla/5.0 (Linux; Android 14; SM-A546E) AppleWebKit/537.36 Chrome/122",
                     "189.203.14.77", 2 * 24 * 3600},
              Previa{"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/122",
                     nullptr, 9 * 24 * 3600}}) {
            // The same value goes into both tables, since it is the key that sesionesDe joins them
            // on.
            const QString refresco = textoAleatorio();
            // The expiry counts from the sign-in and not from now: the one of 2 days ago has 28
            // days left, the one of 9 days ago has 21, so both still pass the expiry filter in
            // sesionesDe.
            ctx.sql(QStringLiteral("INSERT INTO sesiones VALUES (?,?,?,?,?)"),
                    {textoAleatorio(), refresco, id, ahora - p.haceSegundos,
                     ahora - p.haceSegundos + vigenciaRefrescoSegundos});
            // A null ip stays an SQL NULL, which sesionesDe turns into a JSON null.
            ctx.sql(QStringLiteral("INSERT INTO sesiones_detalle VALUES (?,?,?)"),
                    {refresco, QString::fromUtf8(p.agente),
                     p.ip ? QVariant(QString::fromUtf8(p.ip)) : QVariant()});
        }
    }
}

// Derives the given password with the user's stored salt and compares the result with the stored
// hash. An unknown user gives false, the same as a wrong password.
bool claveCorrecta(ContextoDemo &ctx, const QString &idUsuario, const QString &clave)
{
    QSqlQuery q = ctx.sql(
        QStringLiteral("SELECT sal, huella_clave FROM usuarios WHERE id_usuario = ?"), {idUsuario});
    if (!q.next())
        return false;
    return derivarClave(clave, q.value(0).toByteArray()) == q.value(1).toByteArray();
}

// A wrong password is 400: a 401 would make the app renew its tokens and then sign out.
void exigirClave(ContextoDemo &ctx, const UsuarioDemo &usuario, const QString &clave)
{
    if (!claveCorrecta(ctx, usuario.idUsuario, clave))
        throw ErrorDemo(400, QStringLiteral("La contraseña actual no es correcta"));
}

// Packs base32 characters, 5 bits each, into whole bytes. Characters outside the alphabet, such as
// spaces, "=" or lower-case letters, are skipped, and leftover bits at the end are dropped.
QByteArray desdeBase32(const QByteArray &texto)
{
    static const QByteArray alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QByteArray bytes;
    quint32 acumulado = 0;
    int bits = 0;
    for (const char c : texto) {
        const int valor = alfabeto.indexOf(c);
        if (valor < 0)
            continue;
        // Bits already written out stay in the high part and are shifted out in time; at most 12
        // low bits matter here, 7 left over plus 5 new ones.
        acumulado = (acumulado << 5) | quint32(valor);
        bits += 5;
        // Takes the oldest 8 bits and keeps the rest for the next round. "BA" gives the values 1
        // and 0, so acumulado is 32 with 10 bits; bits drops to 2 and 32 >> 2 appends the byte 8.
        if (bits >= 8) {
            bits -= 8;
            bytes.append(char((acumulado >> bits) & 0xFF));
        }
    }
    return bytes;
}

// The authenticator's code now or one step (30 s) either side, for clocks that drift.
bool codigoTotpValido(const QString &codigo)
{
    const QByteArray clave = desdeBase32(claveTotp);
    // Number of whole 30-second steps since the epoch. At second 95 this is 3, so the loop tries
    // 2, 3 and 4.
    const qint64 paso = QDateTime::currentSecsSinceEpoch() / 30;
    for (qint64 t = paso - 1; t <= paso + 1; ++t) {
        QByteArray mensaje(8, '\0');
        // The step is hashed as 8 bytes with the highest first, whatever the machine's byte order.
        // Step 258 (0x0102) puts 2 in mensaje[7] and 1 in mensaje[6].
        for (int i = 0; i < 8; ++i)
            mensaje[7 - i] = char((t >> (8 * i)) & 0xFF);
        const QByteArray h =
            QMessageAuthenticationCode::hash(mensaje, clave, QCryptographicHash::Sha1);
        // The low four bits of the last hash byte choose where to read. d is 0 to 15 and SHA-1
        // gives 20 bytes, so h[d + 3] is at most h[18].
        const int d = h[19] & 0x0F;
        // The 0x7F mask clears the top bit, leaving a 31-bit number. The quint8 casts matter where
        // char is signed: without them a byte of 0x80 or more would be sign-extended and overwrite
        // the higher bits.
        const quint32 binario = (quint32(h[d] & 0x7F) << 24) | (quint32(quint8(h[d + 1])) << 16) |
                                (quint32(quint8(h[d + 2])) << 8) | quint32(quint8(h[d + 3]));
        // Compared as text with leading zeros kept: a remainder of 1234 matches "001234" but not
        // "1234".
        if (QStringLiteral("%1").arg(binario % 1000000, 6, 10, QLatin1Char('0')) == codigo)
            return true;
    }
    return false;
}

// Sets one flag of dos_pasos and leaves the others as they were. columna must be one of the
// table's column names.
void fijarDosPasos(ContextoDemo &ctx, const QString &idUsuario, const char *columna, bool valor)
{
    // Makes sure the row exists, since an UPDATE on a missing row would change nothing and report
    // no error. An existing row is left alone by OR IGNORE.
    ctx.sql(QStringLiteral("INSERT OR IGNORE INTO dos_pasos (id_usuario) VALUES (?)"), {idUsuario});
    // A column name can't be a bound parameter, so it is written into the statement; the callers
    // pass literals. The value and the user are bound.
    ctx.sql(QStringLiteral("UPDATE dos_pasos SET %1 = ? WHERE id_usuario = ?")
                .arg(QString::fromLatin1(columna)),
            {valor ? 1 : 0, idUsuario});
}

// Lists the user's unexpired sessions, the one that expires last first. The LEFT JOIN keeps
// sessions that have no sesiones_detalle row; their user_agent and ip_address come out as null.
Json sesionesDe(ContextoDemo &ctx, const QString &idUsuario)
{
    QSqlQuery q = ctx.sql(
        QStringLiteral("SELECT s.huella_refresco, d.user_agent, d.ip_address, s.refresco_expira "
                       "FROM sesiones s LEFT JOIN sesiones_detalle d "
                       "ON d.huella_refresco = s.huella_refresco "
                       "WHERE s.id_usuario = ? AND s.refresco_expira > ? "
                       "ORDER BY s.refresco_expira DESC"),
        {idUsuario, ctx.ahoraSegundos()});
    const auto iso = [](qint64 segundos) {
        return aStd(QDateTime::fromSecsSinceEpoch(segundos, Qt::UTC)
                        .toString(Qt::ISODate));
    };
    Json lista = Json::array();
    while (q.next()) {
        const qint64 expira = q.value(3).toLongLong();
        // id_token is the session's huella_refresco, the value the DELETE route expects back in
        // its path. creado_en is not stored but worked out from the expiry, so it holds only for
        // sessions given the 30-day life: one that expires on 31 March shows 1 March.
        lista.push_back(Json{
            {"id_token", aStd(q.value(0).toString())},
            {"user_agent", q.value(1).isNull() ? Json() : Json(aStd(q.value(1).toString()))},
            {"ip_address", q.value(2).isNull() ? Json() : Json(aStd(q.value(2).toString()))},
            {"creado_en", iso(expira - vigenciaRefrescoSegundos)},
            {"expira_en", iso(expira)}});
    }
    return lista;
}

Json codigosRespaldo()
{
    Json codigos = Json::array();
    for (int i = 0; i < 8; ++i) {
        // Hyphens and underscores are taken out of the random text so that the only hyphen is the
        // one placed between the two groups: "ab-c_defghi" becomes "ABCD-EFGH", and characters
        // past the eighth are dropped.
        const QString bruto = textoAleatorio(8).toUpper().remove(QLatin1Char('-')).remove(
            QLatin1Char('_'));
        codigos.push_back(aStd(bruto.left(4) + QLatin1Char('-') + bruto.mid(4, 4)));
    }
    return codigos;
}

void registrar(ContextoDemo &ctx)
{
    ctx.protegida("POST", "/auth/cambiar-pin", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        const Json &cuerpo = cuerpoObjeto(s);
        // The password is checked before the new PIN is even read, so a wrong password is reported
        // first.
        exigirClave(ctx, u, textoRequerido(cuerpo, "password_actual"));
        const QString pin = textoRequerido(cuerpo, "pin_nuevo");
        if (pin.size() != 6 || !std::all_of(pin.begin(), pin.end(), [](QChar c) { return c.isDigit(); }))
            throw ErrorDemo(400, QStringLiteral("El PIN debe tener 6 dígitos"));
        // A new salt for each change, stored together with the hash made from it; one without the
        // other could not verify the PIN.
        const QByteArray sal = textoAleatorio(16).toLatin1();
        // The same PIN the paired PCs check on sign-in.
        ctx.sql(QStringLiteral("UPDATE usuarios SET pin_sal = ?, pin_huella = ? WHERE id_usuario = ?"),
                {sal, derivarClave(pin, sal), u.idUsuario});
        return Respuesta::json(Json{{"mensaje", "PIN actualizado"}});
    });
    // Changes nothing in the database: the method counts as enabled only after
    // confirmar-activacion.
    ctx.protegida("POST", "/auth/2fa/iniciar-activacion", [](const Solicitud &, const UsuarioDemo &) {
        return Respuesta::json(Json{{"secreto_base32", claveTotp}, {"qr_code_base64", qrPng}});
    });
    ctx.protegida("POST", "/auth/2fa/confirmar-activacion",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const Json &cuerpo = cuerpoObjeto(s);
                      // The key is compared first, and a mismatch ends the test before the code is
                      // read. Both failures give the same answer.
                      if (textoRequerido(cuerpo, "secreto_base32") != QLatin1String(claveTotp) ||
                          !codigoTotpValido(textoRequerido(cuerpo, "codigo")))
                          throw ErrorDemo(400, QStringLiteral("Código inválido o expirado"));
                      fijarDosPasos(ctx, u.idUsuario, "totp", true);
                      return Respuesta::json(Json{{"codigos_respaldo", codigosRespaldo()}});
                  });
    ctx.protegida("POST", "/auth/2fa/email/iniciar-activacion",
                  [&ctx](const Solicitud &, const UsuarioDemo &u) {
                      // Without this mark email/confirmar-activacion refuses even the right code.
                      // Calling it again just sets the flag again.
                      fijarDosPasos(ctx, u.idUsuario, "correo_pendiente", true);
                      return Respuesta::json(Json{{"mensaje", "Código enviado"}});
                  });
    ctx.protegida("POST", "/auth/2fa/email/confirmar-activacion",
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      const QString codigo = textoRequerido(cuerpoObjeto(s), "codigo");
                      QSqlQuery q = ctx.sql(QStringLiteral("SELECT correo_pendiente FROM dos_pasos "
                                                           "WHERE id_usuario = ?"),
                                            {u.idUsuario});
                      // The tests run in this order because a user without a row has no value to
                      // read. No row, no pending activation and a wrong code are all answered
                      // alike.
                      if (!q.next() || !q.value(0).toBool() ||
                          codigo != QLatin1String(codigoCorreoDemo))
                          throw ErrorDemo(400, QStringLiteral("Código inválido o expirado"));
                      // Both flags change together. If only the first update were kept, the
                      // activation would be neither pending nor enabled.
                      ctx.enTransaccion([&] {
                          fijarDosPasos(ctx, u.idUsuario, "correo_pendiente", false);
                          fijarDosPasos(ctx, u.idUsuario, "correo", true);
                      });
                      return Respuesta::json(Json{{"mensaje", "2FA por correo activado"}});
                  });
    ctx.protegida("POST", "/auth/2fa/desactivar", [&ctx](const Solicitud &s, const UsuarioDemo &u) {
        exigirClave(ctx, u, textoRequerido(cuerpoObjeto(s), "password"));
        // Deleting the row turns off both methods and drops a pending e-mail activation in one
        // step, since a missing row reads as everything off.
        ctx.sql(QStringLiteral("DELETE FROM dos_pasos WHERE id_usuario = ?"), {u.idUsuario});
        return Respuesta::json(Json{{"mensaje", "2FA desactivado"}});
    });
    ctx.protegida("GET", "/auth/sesiones", [&ctx](const Solicitud &, const UsuarioDemo &u) {
        return Respuesta::json(sesionesDe(ctx, u.idUsuario));
    });
    ctx.protegida("DELETE", Ruta::regex("^/auth/sesiones/[^/]+$"),
                  [&ctx](const Solicitud &s, const UsuarioDemo &u) {
                      // Segments count from 0: in /auth/sesiones/abc, "auth" is 0, "sesiones" is 1
                      // and "abc" is 2.
                      const QString id = segmentoRuta(s, 2);
                      // Matching the user too means that another user's session is answered with
                      // the same 404 as one that doesn't exist.
                      QSqlQuery q = ctx.sql(QStringLiteral("SELECT 1 FROM sesiones WHERE "
                                                           "huella_refresco = ? AND id_usuario = ?"),
                                            {id, u.idUsuario});
                      if (!q.next())
                          throw ErrorDemo(404, QStringLiteral("Sesión no encontrada"));
                      // Both deletes belong together, otherwise a detail row could be left behind
                      // for a session that is gone.
                      ctx.enTransaccion([&] {
                          ctx.sql(QStringLiteral("DELETE FROM sesiones WHERE huella_refresco = ?"),
                                  {id});
                          ctx.sql(QStringLiteral("DELETE FROM sesiones_detalle WHERE "
                                                 "huella_refresco = ?"),
                                  {id});
                      });
                      return Respuesta::json(Json{{"mensaje", "Sesión cerrada"}});
                  });
}

// Built during static initialization, which is how the three functions are handed over without
// being called by name. sembrar reads usuarios, so it has to run once the users are in place.
const AltaModulo alta{ModuloDemo{"seguridad_cuenta", 5, crearTablas, sembrar, registrar}};

} // namespace rutas_seguridad_cuenta

void anotarDosPasos(ContextoDemo &ctx, const QString &idUsuario, Json &usuario)
{
    QSqlQuery q = ctx.sql(
        QStringLiteral("SELECT totp, correo FROM dos_pasos WHERE id_usuario = ?"), {idUsuario});
    // The result guards both reads below: with no row, && stops before q.value() and the two
    // fields are still set, to false. A pending e-mail activation is not reported as enabled.
    const bool hay = q.next();
    usuario["totp_habilitado"] = hay && q.value(0).toBool();
    usuario["email_2fa_habilitado"] = hay && q.value(1).toBool();
}

} // namespace tvx::demo
