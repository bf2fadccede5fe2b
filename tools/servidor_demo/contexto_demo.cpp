/*
 * Gives the demo server's route modules a common base: registration, error handling, sign-in
 * checks, SQL, a cache and small helpers for requests and JSON. Modules add themselves through
 * AltaModulo, and modulosDemo() hands them out in order. A request to a route set with publica()
 * or protegida() runs inside responderSeguro(), so handlers and helpers report failure by
 * throwing. Protected routes first turn the bearer token into a user with usuarioDeToken(). The
 * handlers share one database connection, one cache and one adjustable clock through ContextoDemo.
 */
#include "contexto_demo.h"

#include "tokens_falsos.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlError>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tvx::demo {

namespace {

// A static inside a function is built on first use, so an AltaModulo created during static
// initialization in another source file finds the list ready, whatever the order of those files.
QList<ModuloDemo> &registro()
{
    static QList<ModuloDemo> modulos;
    return modulos;
}

// An ErrorDemo carries its own status and text to the client. Any other standard exception is
// logged and answered with a general 500, so SQL messages stay out of the reply.
Respuesta responderSeguro(const std::function<Respuesta()> &trabajo)
{
    try {
        return trabajo();
    } catch (const ErrorDemo &e) {
        return Respuesta::error(e.estado, e.detalle);
    } catch (const std::exception &e) {
        qWarning("error interno: %s", e.what());
        return Respuesta::error(500, QStringLiteral("Error interno del servidor"));
    }
}

} // namespace

AltaModulo::AltaModulo(const ModuloDemo &modulo)
{
    registro().append(modulo);
}

// Sorts a copy and leaves the registry as it is. Modules with the same orden keep the order they
// registered in.
QList<ModuloDemo> modulosDemo()
{
    QList<ModuloDemo> modulos = registro();
    std::stable_sort(modulos.begin(), modulos.end(),
                     [](const ModuloDemo &a, const ModuloDemo &b) { return a.orden < b.orden; });
    return modulos;
}

ContextoDemo::ContextoDemo(ServidorFalso &servidor, QSqlDatabase db, qint64 vigenciaAccesoSegundos)
    : _servidor(servidor), _db(std::move(db)), _vigenciaAcceso(vigenciaAccesoSegundos)
{}

void ContextoDemo::publica(const QByteArray &metodo, const Ruta &ruta,
                           RespondedorPublico respondedor)
{
    _servidor.responderCon(metodo, ruta,
                           [respondedor = std::move(respondedor)](const Solicitud &solicitud) {
                               return responderSeguro([&] { return respondedor(solicitud); });
                           });
}

void ContextoDemo::protegida(const QByteArray &metodo, const Ruta &ruta,
                             RespondedorProtegido respondedor)
{
    // The handler stored in the server captures this, so the context must outlive any request the
    // server can still answer.
    _servidor.responderCon(
        metodo, ruta, [this, respondedor = std::move(respondedor)](const Solicitud &solicitud) {
            // The token lookup is inside the guarded part because it runs SQL, and a database
            // error there must become a 500 too.
            return responderSeguro([&] {
                const std::optional<UsuarioDemo> usuario =
                    usuarioDeToken(test::tokenBearer(solicitud));
                if (!usuario)
                    return test::respuestaTokenInvalido();
                return respondedor(solicitud, *usuario);
            });
        });
}

// Unknown, expired and inactive all give the same empty result. The user is read afresh on each
// call, so a changed role or a deactivation counts from the next request. A session that expires
// at second 1000 is already refused at 1000, since the comparison is strict.
std::optional<UsuarioDemo> ContextoDemo::usuarioDeToken(const QString &acceso)
{
    if (acceso.isEmpty())
        return std::nullopt;
    // Tokens are kept as hashes: the store's file does not hold a usable token.
    const QString huella = QString::fromLatin1(
        QCryptographicHash::hash(acceso.toUtf8(), QCryptographicHash::Sha256).toHex());
    QSqlQuery q =
        sql(QStringLiteral("SELECT u.id_usuario, u.id_empresa, u.nombre, u.email, u.rol "
                           "FROM sesiones s JOIN usuarios u ON u.id_usuario = s.id_usuario "
                           "WHERE s.huella_acceso = ? AND s.acceso_expira > ? AND u.activo = 1"),
            {huella, ahoraSegundos()});
    if (!q.next())
        return std::nullopt;
    // The positions follow the SELECT list and the field order of UsuarioDemo; all three must
    // change together.
    return UsuarioDemo{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()};
}

// The offset moves session expiry without waiting: with 3600, a token that had half an hour left
// is already expired.
qint64 ContextoDemo::ahoraSegundos() const
{
    return QDateTime::currentSecsSinceEpoch() + _desfaseReloj;
}

// Values are bound to the question marks in order. The query comes back executed but before its
// first row, so callers must call next() before reading. Failures throw, so a returned query did
// run.
QSqlQuery ContextoDemo::sql(const QString &consulta, std::initializer_list<QVariant> valores)
{
    QSqlQuery q(_db);
    if (!q.prepare(consulta))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant &valor : valores)
        q.addBindValue(valor);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    return q;
}

// Commits only if trabajo returns normally. Calls must not be nested, as SQLite does not start a
// transaction inside another.
void ContextoDemo::enTransaccion(const std::function<void()> &trabajo)
{
    if (!_db.transaction())
        throw std::runtime_error(_db.lastError().text().toStdString());
    try {
        trabajo();
    } catch (...) {
        _db.rollback();
        // Rethrown unchanged, so an ErrorDemo thrown inside the work still reaches the client with
        // its own status.
        throw;
    }
    if (!_db.commit()) {
        // The text is copied before the rollback, which may replace the connection's last error.
        const QString error = _db.lastError().text();
        _db.rollback();
        throw std::runtime_error(error.toStdString());
    }
}

// Calls hacer only when the key is absent, and keeps the result until olvidarCache() removes it.
// Nothing expires by itself, so code that changes the underlying data must drop the key. If hacer
// throws, nothing is stored.
QByteArray ContextoDemo::enCache(const QString &clave, const std::function<QByteArray()> &hacer)
{
    auto it = _cache.constFind(clave);
    if (it == _cache.constEnd())
        it = _cache.insert(clave, hacer());
    return *it;
}

void ContextoDemo::olvidarCache(const QString &clave)
{
    _cache.remove(clave);
}

void ContextoDemo::ventaGuardada()
{
    // Zero means off. With 2, the first call lowers it to 1 and the second ends the process.
    if (_caerTrasVentas > 0 && --_caerTrasVentas == 0) {
        std::fprintf(stderr, "caída provocada tras guardar la venta\n");
        // Ends at once, with no destructors or exit handlers, like a real crash. Only what was
        // committed before the call survives.
        std::_Exit(3);
    }
}

void ContextoDemo::notificar(const Json &mensaje)
{
    _servidor.enviarJson(mensaje);
}

QString ContextoDemo::idEmpresaDemo()
{
    return QStringLiteral("6f1c2a7e-0d4b-4c1e-9a55-2b1f0c9d7e01");
}

// The reference points into the request, so it must not be kept beyond it. A missing body, an
// array or a bare value gives a 422.
const Json &cuerpoObjeto(const Solicitud &solicitud)
{
    if (!solicitud.json || !solicitud.json->is_object())
        throw ErrorDemo(422, QStringLiteral("El cuerpo debe ser un objeto JSON"));
    return *solicitud.json;
}

QString textoRequerido(const Json &objeto, const char *campo)
{
    const auto it = objeto.find(campo);
    // Null counts as missing. An empty string passes, so callers that need content must check for
    // it.
    if (it == objeto.end() || it->is_null())
        throw ErrorDemo(422, QStringLiteral("Falta el campo \"%1\"").arg(QLatin1String(campo)));
    if (!it->is_string())
        throw ErrorDemo(422,
                        QStringLiteral("El campo \"%1\" debe ser texto").arg(QLatin1String(campo)));
    return deStd(it->get<std::string>());
}

QString segmentoRuta(const Solicitud &solicitud, int indice)
{
    // Splits before decoding, so an encoded slash stays inside its segment. In "/usuarios/12",
    // index 1 gives "12"; an index out of range gives an empty string.
    const QStringList segmentos = solicitud.ruta.split(u'/', Qt::SkipEmptyParts);
    if (indice < 0 || indice >= segmentos.size())
        return {};
    return QUrl::fromPercentEncoding(segmentos.at(indice).toUtf8());
}

void exigirEmpresa(const UsuarioDemo &usuario, const QString &idEmpresa)
{
    if (idEmpresa != usuario.idEmpresa)
        throw ErrorDemo(403, QStringLiteral("No tienes acceso a esta empresa"));
}

void exigirAdministrador(const UsuarioDemo &usuario)
{
    if (usuario.rol != QLatin1String("administrador"))
        throw ErrorDemo(403, QStringLiteral("No tienes permiso para realizar esta acción."));
}

// Gives the same form as the huella_acceso that usuarioDeToken() looks up: SHA-256 of the UTF-8
// text in lowercase hex, 64 characters.
QString huellaTexto(const QString &texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString correoProvisional(const QString &idUsuario)
{
    // The .invalid domain is reserved and never resolves, so no mail can arrive there. The user id
    // keeps each address distinct.
    return QStringLiteral("pin-%1@sin-correo.invalid").arg(idUsuario);
}

void asegurarColumna(ContextoDemo &ctx, const QString &tabla, const QString &columna,
                     const QString &definicion)
{
    // Table and column names come from the route files' own literals, never from a request.
    QSqlQuery q = ctx.sql(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name = ?"),
                          {tabla, columna});
    // Can run at every start: an existing column is left alone. Names cannot be bound as values,
    // so they are put into the text.
    if (!q.next())
        ctx.sql(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tabla, columna, definicion));
}

Respuesta errorValidacion(const char *campo, const QString &mensaje, const char *tipo)
{
    return Respuesta::json(Json{{"detail", Json::array({Json{{"loc", Json::array({"body", campo})},
                                                             {"msg", aStd(mensaje)},
                                                             {"type", tipo}}})}},
                           422);
}

// Fills whole 32-bit words from the system's generator, so bytes must be a multiple of 4. 32 bytes
// give 43 characters, usable in a URL.
QString textoAleatorio(int bytes)
{
    QByteArray datos(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(datos.data()),
                                          bytes / int(sizeof(quint32)));
    return QString::fromLatin1(
        datos.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString nuevoUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Uses the real clock, without the offset of ahoraSegundos(). The UTC text has a fixed width, so
// it sorts by time.
QString ahoraIso()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

QString haceHorasIso(double horas)
{
    // 1.5 hours becomes -5400 seconds; a negative argument gives a time in the future.
    return QDateTime::currentDateTimeUtc().addSecs(qint64(-horas * 3600)).toString(Qt::ISODate);
}

Json textoONulo(const QSqlQuery &q, int columna)
{
    // Keeps SQL NULL apart from an empty string, which stays "".
    return q.value(columna).isNull() ? Json() : Json(aStd(q.value(columna).toString()));
}

// Expects JSON text in column 0 and a query not yet advanced, and reads it to the end. No rows
// give an empty array, not null.
Json registrosDe(QSqlQuery &q)
{
    Json lista = Json::array();
    while (q.next())
        lista.push_back(parsearJson(q.value(0).toString().toUtf8()));
    return lista;
}

} // namespace tvx::demo
