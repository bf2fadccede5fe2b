// What every route file of the demo server shares: the HTTP server, the SQLite store, the
// signed-in user of a request, and the usual answers. See README.md for adding a page's routes.
#pragma once

#include "servidor_falso.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>

namespace tvx::demo {

using test::Respuesta;
using test::Ruta;
using test::ServidorFalso;
using test::Solicitud;

// The user behind a valid access token.
struct UsuarioDemo
{
    QString idUsuario;
    QString idEmpresa;
    QString nombre;
    QString email;
    QString rol;
};

// A request that cannot be served as sent: answered with its status and {"detail": ...}.
class ErrorDemo : public std::runtime_error
{
public:
    ErrorDemo(int estado, const QString &detalle)
        : std::runtime_error(detalle.toStdString()), estado(estado), detalle(detalle)
    {}
    int estado;
    QString detalle;
};

using RespondedorPublico = std::function<Respuesta(const Solicitud &)>;
using RespondedorProtegido = std::function<Respuesta(const Solicitud &, const UsuarioDemo &)>;

class ContextoDemo
{
public:
    ContextoDemo(ServidorFalso &servidor, QSqlDatabase db, qint64 vigenciaAccesoSegundos);

    ServidorFalso &servidor() { return _servidor; }
    QSqlDatabase &db() { return _db; }
    qint64 vigenciaAccesoSegundos() const { return _vigenciaAcceso; }
    // The sessions' clock, in seconds since the epoch. Tests move it forward instead of waiting
    // for a token to expire (POST "/prueba/reloj" when the server runs with --reloj-de-prueba).
    qint64 ahoraSegundos() const;
    void adelantarReloj(qint64 segundos) { _desfaseReloj += segundos; }

    // Routes. ErrorDemo becomes its answer, any other failure a 500 (the server keeps running).
    void publica(const QByteArray &metodo, const Ruta &ruta, RespondedorPublico respondedor);
    // Only with a valid, unexpired access token; otherwise 401.
    void protegida(const QByteArray &metodo, const Ruta &ruta, RespondedorProtegido respondedor);

    std::optional<UsuarioDemo> usuarioDeToken(const QString &acceso);

    // SQL with positional bindings; throws on failure. The query is ready for next().
    QSqlQuery sql(const QString &consulta, std::initializer_list<QVariant> valores = {});
    // Runs `trabajo` in one transaction: all of it or none.
    void enTransaccion(const std::function<void()> &trabajo);

    // An answer body kept until olvidarCache(clave): large lists are built once per change.
    QByteArray enCache(const QString &clave, const std::function<QByteArray()> &hacer);
    void olvidarCache(const QString &clave);

    // For end-to-end tests of a connection lost after the server kept a sale: the process ends
    // right after the n-th sale is stored, before it is answered. Off unless set.
    void caerTrasVentas(int n) { _caerTrasVentas = n; }
    void ventaGuardada();

    // A message on every open notifications socket.
    void notificar(const Json &mensaje);

    // The company's own data, for the routes that take its id in the path.
    static QString idEmpresaDemo();

private:
    ServidorFalso &_servidor;
    QSqlDatabase _db;
    qint64 _vigenciaAcceso;
    QHash<QString, QByteArray> _cache;
    int _caerTrasVentas = 0;
    qint64 _desfaseReloj = 0;
};

// ---- reading requests ---------------------------------------------------------------------

// The body as a JSON object; 422 otherwise.
const Json &cuerpoObjeto(const Solicitud &solicitud);
// A required text field of the body; 422 when missing or not a string.
QString textoRequerido(const Json &objeto, const char *campo);
// The decoded path segment at `indice` ("/ventas/detalle/x": 0 is "ventas").
QString segmentoRuta(const Solicitud &solicitud, int indice);
// 403 unless the company in the path is the user's.
void exigirEmpresa(const UsuarioDemo &usuario, const QString &idEmpresa);

// FastAPI's shape for a field that fails validation.
Respuesta errorValidacion(const char *campo, const QString &mensaje, const char *tipo);
// Random URL-safe text for ids and tokens.
QString textoAleatorio(int bytes = 32);
QString nuevoUuid();
// ISO 8601 UTC with "Z", the server's instants.
QString ahoraIso();
// The instant that many hours before now, for seed data.
QString haceHorasIso(double horas);
// A column of the current row as a JSON text, or null when the column is NULL.
Json textoONulo(const QSqlQuery &q, int columna);
// The rows left in the query, each its first column (a record's stored JSON) decoded.
Json registrosDe(QSqlQuery &q);

// 403 unless the user is the company's administrator.
void exigirAdministrador(const UsuarioDemo &usuario);

// ---- shared by the sign-in routes (account, devices, users) -------------------------------

// SHA-256 in hex: tokens and device secrets are stored only this way.
QString huellaTexto(const QString &texto);
// PBKDF2 of a password or PIN with its salt.
QByteArray derivarClave(const QString &clave, const QByteArray &sal);
// What a user who signs in by PIN alone holds in place of a password's hash: matches none.
inline QByteArray sinClave()
{
    return QByteArrayLiteral("sin-clave");
}
// The address the server gives a user created without e-mail (unique, never delivered).
QString correoProvisional(const QString &idUsuario);
// A new token pair for the user with "usuario" as /auth/me gives it: a sign-in's answer.
Json iniciarSesion(ContextoDemo &ctx, const QString &idUsuario);
// Whether the user holds the platform operator's flag.
bool esOperador(ContextoDemo &ctx, const QString &idUsuario);
// Adds a column an older store lacks (CREATE TABLE IF NOT EXISTS keeps the old shape).
void asegurarColumna(ContextoDemo &ctx, const QString &tabla, const QString &columna,
                     const QString &definicion);
// One line of the company's audit log, by the signed-in user.
void registrarAuditoria(ContextoDemo &ctx, const UsuarioDemo &actor, const QString &accion,
                        const QString &detalle);

// ---- route files --------------------------------------------------------------------------

// One page's part of the demo server, in one file: its tables, its seed data, its routes.
struct ModuloDemo
{
    const char *nombre;
    int orden; // lower first: crearTablas, sembrar and registrar run in this order
    void (*crearTablas)(ContextoDemo &);
    void (*sembrar)(ContextoDemo &, const struct OpcionesSiembra &);
    void (*registrar)(ContextoDemo &);
};

struct OpcionesSiembra
{
    int productos = 2000;
    QString claveDemo; // the demo users' password
    QString pinDemo;   // the PIN of the demo users who sign in on a paired PC
};

// A file adds its module with a file-level `const AltaModulo alta{...};`.
struct AltaModulo
{
    explicit AltaModulo(const ModuloDemo &modulo);
};
QList<ModuloDemo> modulosDemo();

} // namespace tvx::demo
