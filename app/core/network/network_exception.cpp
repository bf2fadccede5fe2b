/*
 * Turns a failed HTTP request into the error type, Spanish text and status shown to the user.
 * traducirFalla hands an answer outside 200-299 to traducirRespuesta and reads other failures from
 * their transport kind. Both consult ResultadoEscritura::puedeGuardar, because a write whose
 * outcome cannot be told must come out as resultadoDesconocido and not as an ordinary error that
 * invites a repeat. The functions that take an exception_ptr rethrow it to learn its type, then
 * draw out the carried NetworkException, its message or the ended session.
 */
#include "core/network/network_exception.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/json.h"

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

const QString kSinConexion =
    u"No se pudo conectar con el servidor. Verifica que el servidor esté encendido e intenta de "
    u"nuevo."_s;

// Serves both ways a proxy can refuse: an answer read by traducirRespuesta, and a refused tunnel
// that traducirFalla sees as estadoProxy on a connection error.
const QString kRechazoProxy =
    u"El proxy de la red rechazó la solicitud; no se envió nada al servidor. Revisa la "
    u"configuración de red del equipo."_s;

// The server's own error answers are JSON objects with a "detail"; a gateway's or a proxy's are
// empty, a page of HTML or plain text.
bool esRespuestaDelServidor(const QByteArray &cuerpo)
{
    // With exceptions off, an empty body or HTML gives a discarded value instead of throwing. Only
    // the presence of "detail" counts, not its content: {"detail":""} is still the server's
    // answer, though textoDelServidor finds no text in it.
    const Json valor = Json::parse(cuerpo.constBegin(), cuerpo.constEnd(), nullptr, false);
    return !valor.is_discarded() && valor.is_object() && valor.contains("detail");
}

// A write with no answer of the server's to read: the server may have kept it.
NetworkException desenlaceIncierto(FaltaDeRespuesta causa, const ErrorHttp &falla)
{
    // The client's own message goes along as detalle only when no status arrived; with a status,
    // such as 504, that number already tells what happened.
    return {TipoErrorRed::resultadoDesconocido, mensajeResultadoDesconocido(causa),
            falla.statusCode,
            falla.statusCode ? std::nullopt : std::optional<QString>(falla.mensajeCliente)};
}

// Picks only the sentence the user reads; the outcome is unknown in every case. The overall
// deadline is tested first, so a request it cut reads as a timeout whatever its tipo says.
FaltaDeRespuesta causaSinRespuesta(const ErrorHttp &falla)
{
    if (falla.porPlazoTotal || falla.tipo == TipoFallaHttp::tiempoEnvio ||
        falla.tipo == TipoFallaHttp::tiempoRecepcion)
        return FaltaDeRespuesta::tiempo;
    if (falla.tipo == TipoFallaHttp::respuestaIlegible ||
        falla.tipo == TipoFallaHttp::cuerpoExcesivo)
        return FaltaDeRespuesta::ilegible;
    return FaltaDeRespuesta::corte;
}

// An answer outside 200-299. The statuses of the server's own answers are read in this order:
// 502, then 500 and above, then 403, then the rest.
NetworkException traducirRespuesta(const ErrorHttp &falla)
{
    // A missing status becomes 0, which matches none of the specific cases and ends in the
    // unexpected-answer branch below 400.
    const int status = falla.statusCode.value_or(0);
    const bool delServidor = esRespuestaDelServidor(falla.cuerpoRespuesta);
    // 407 is only ever a proxy's; a 403 without the server's detail is a proxy's or a filter's.
    // Either way the request went no further, so no status of the server's is given.
    if (status == 407 || (status == 403 && !delServidor))
        return {status == 403 ? TipoErrorRed::noAutorizado : TipoErrorRed::errorValidacion,
                kRechazoProxy};
    // A gateway gave up on the server or lost it: a write may have been done all the same.
    if (ResultadoEscritura::puedeGuardar(falla.metodo, falla.ruta)) {
        // A 504 leaves a write uncertain even when its body has a "detail", whereas 502 and 503 do
        // so only without one. A POST answered 503 with {"detail":"x"} therefore goes on to the
        // servidorCaido branch, and a GET answered 504 ends there too.
        if (status == 504)
            return desenlaceIncierto(FaltaDeRespuesta::tiempo, falla);
        if ((status == 502 || status == 503) && !delServidor)
            return desenlaceIncierto(FaltaDeRespuesta::intermediario, falla);
    }
    // Can be empty even for the server's own answer, when "detail" is blank or has another shape,
    // so each use below brings a fallback text.
    const std::optional<QString> texto = textoDelServidor(falla.cuerpoRespuesta);
    // Must come before the test for 500 and above, which would otherwise take 502 and replace the
    // server's explanation with the generic unavailable text.
    if (status == 502)
        return {TipoErrorRed::errorValidacion,
                texto.value_or(u"Un proveedor externo rechazó la operación. Intenta de nuevo."_s),
                status};
    if (status >= 500)
        return {TipoErrorRed::servidorCaido,
                u"El servidor no está disponible en este momento. Intenta más tarde."_s, status};
    if (status < 400) // a redirect or another answer this client never asks a write for
        return {TipoErrorRed::desconocido, textoRespuestaInesperada(), status};
    if (status == 403)
        return {TipoErrorRed::noAutorizado,
                texto.value_or(u"No tienes permiso para realizar esta acción."_s), status};
    return {TipoErrorRed::errorValidacion,
            texto.value_or(
                u"No se pudo completar la operación. Verifica los datos e intenta de nuevo."_s),
            status};
}

// Wording for ErrorHttp::what() only; the texts for pages come from traducirFalla. The switch has
// no default, so a compiler that checks enum switches can point out a kind added later.
QString nombreFalla(TipoFallaHttp tipo)
{
    switch (tipo) {
    case TipoFallaHttp::tiempoConexion:
        return u"tiempo de conexión agotado"_s;
    case TipoFallaHttp::tiempoEnvio:
        return u"tiempo de envío agotado"_s;
    case TipoFallaHttp::tiempoRecepcion:
        return u"tiempo de recepción agotado"_s;
    case TipoFallaHttp::certificadoInvalido:
        return u"certificado inválido"_s;
    case TipoFallaHttp::cancelado:
        return u"cancelada"_s;
    case TipoFallaHttp::errorConexion:
        return u"error de conexión"_s;
    case TipoFallaHttp::conexionCortada:
        return u"conexión cortada"_s;
    case TipoFallaHttp::respuestaError:
        return u"respuesta con error"_s;
    case TipoFallaHttp::cuerpoExcesivo:
        return u"respuesta demasiado grande"_s;
    case TipoFallaHttp::respuestaIlegible:
        return u"respuesta ilegible"_s;
    case TipoFallaHttp::desconocido:
        break;
    }
    return u"falla desconocida"_s;
}

} // namespace

QString textoTipoErrorRed(TipoErrorRed tipo)
{
    switch (tipo) {
    case TipoErrorRed::sinConexion:
        return u"TipoErrorRed.sinConexion"_s;
    case TipoErrorRed::tiempoAgotado:
        return u"TipoErrorRed.tiempoAgotado"_s;
    case TipoErrorRed::servidorCaido:
        return u"TipoErrorRed.servidorCaido"_s;
    case TipoErrorRed::noAutorizado:
        return u"TipoErrorRed.noAutorizado"_s;
    case TipoErrorRed::errorValidacion:
        return u"TipoErrorRed.errorValidacion"_s;
    case TipoErrorRed::resultadoDesconocido:
        return u"TipoErrorRed.resultadoDesconocido"_s;
    case TipoErrorRed::desconocido:
        break;
    }
    return u"TipoErrorRed.desconocido"_s;
}

// _what is built from toString(), which reads tipo and mensaje, so those two members must stay
// declared before _what in the class. The text is fixed here: changing mensaje afterwards does not
// alter what().
NetworkException::NetworkException(TipoErrorRed tipo, QString mensaje,
                                   std::optional<int> statusCode, std::optional<QString> detalle)
    : tipo(tipo), mensaje(std::move(mensaje)), statusCode(statusCode), detalle(std::move(detalle)),
      _what(toString().toStdString())
{}

QString NetworkException::toString() const
{
    return u"NetworkException("_s + textoTipoErrorRed(tipo) + u"): "_s + mensaje;
}

const char *ErrorHttp::what() const noexcept
{
    // Method, path, kind and status only: bodies, headers and queries may carry secrets.
    QString texto = metodo + u' ' + ruta + u": "_s + nombreFalla(tipo);
    if (statusCode)
        texto += u" (HTTP %1)"_s.arg(QString::number(*statusCode));
    if (causa)
        texto += u" — "_s + causa->toString();
    // Kept in a mutable member so that the returned pointer outlives this call. Each call rebuilds
    // it, so a pointer from an earlier call on the same object must not be kept.
    _what = texto.toStdString();
    return _what.c_str();
}

// Gives nothing when the body is not a JSON object or "detail" holds no usable text, and callers
// then choose their own wording. For example, {"detail":[{"msg":"Falta el nombre"}]} gives "Falta
// el nombre".
std::optional<QString> textoDelServidor(const QByteArray &cuerpo)
{
    Json valor = Json::parse(cuerpo.constBegin(), cuerpo.constEnd(), nullptr, false);
    if (valor.is_discarded() || !valor.is_object())
        return std::nullopt;
    const auto detail = valor.find("detail");
    if (detail == valor.end())
        return std::nullopt;
    if (detail->is_string()) {
        const QString texto = QString::fromStdString(detail->get<std::string>());
        // Trimming serves only the blank test; the text is returned with its own spacing.
        if (!texto.trimmed().isEmpty())
            return texto;
        return std::nullopt;
    }
    // Only the first item is read; further ones are ignored. The empty test must precede front(),
    // which is undefined on an empty array.
    if (detail->is_array() && !detail->empty()) {
        const Json &primero = detail->front();
        if (primero.is_object()) {
            const auto msg = primero.find("msg");
            if (msg != primero.end() && msg->is_string())
                return QString::fromStdString(msg->get<std::string>());
        }
    }
    return std::nullopt;
}

NetworkException traducirFalla(const ErrorHttp &falla)
{
    if (falla.tipo == TipoFallaHttp::respuestaError)
        return traducirRespuesta(falla);
    // Must precede the switch: there a timeout or a cut connection reads as a plain failure, which
    // holds only for reads and for requests of which no byte left. A POST cut after its first byte
    // returns here as resultadoDesconocido; the same cut on a GET goes on to sinConexion.
    if (ResultadoEscritura::puedeGuardar(falla.metodo, falla.ruta) && falla.quizaLlego)
        return desenlaceIncierto(causaSinRespuesta(falla), falla);
    switch (falla.tipo) {
    case TipoFallaHttp::tiempoConexion:
    case TipoFallaHttp::tiempoEnvio:
    case TipoFallaHttp::tiempoRecepcion:
        return {TipoErrorRed::tiempoAgotado,
                u"El servidor está tardando en responder. Intenta de nuevo."_s};
    case TipoFallaHttp::certificadoInvalido:
        return {TipoErrorRed::servidorCaido, u"No se pudo verificar la seguridad del servidor."_s};
    case TipoFallaHttp::cancelado:
        return {TipoErrorRed::desconocido, u"La operación se canceló."_s};
    case TipoFallaHttp::errorConexion:
        // Only a proxy's refusal is told apart here; any other connection error shares the text of
        // a cut connection below.
        if (falla.estadoProxy)
            return {TipoErrorRed::sinConexion, kRechazoProxy, std::nullopt, falla.mensajeCliente};
        [[fallthrough]];
    case TipoFallaHttp::conexionCortada: // a read lost with its connection: nothing to report
        return {TipoErrorRed::sinConexion, kSinConexion, std::nullopt, falla.mensajeCliente};
    case TipoFallaHttp::desconocido:
        return {TipoErrorRed::servidorCaido, kSinConexion, std::nullopt, falla.mensajeCliente};
    case TipoFallaHttp::respuestaIlegible:
        return {TipoErrorRed::servidorCaido,
                u"El servidor respondió, pero su respuesta no se pudo leer. Intenta de nuevo."_s,
                std::nullopt, falla.mensajeCliente};
    case TipoFallaHttp::cuerpoExcesivo:
        return {TipoErrorRed::servidorCaido,
                u"La respuesta del servidor es demasiado grande y no se leyó."_s, std::nullopt,
                falla.mensajeCliente};
    case TipoFallaHttp::respuestaError:
        break;
    }
    return traducirRespuesta(falla);
}

// Returns a copy, so the result stays valid after the exception is gone. Empty for a null pointer,
// for any other exception type and for an ErrorHttp without a cause.
std::optional<NetworkException> networkExceptionDe(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const ErrorHttp &e) {
        return e.causa;
    } catch (const NetworkException &e) {
        return e;
    } catch (...) {
    }
    return std::nullopt;
}

// A NetworkException passed directly gives false, even with tipo sinConexion, because only the
// cause inside an ErrorHttp is looked at.
bool esProblemaDeConexion(const std::exception &error)
{
    const auto *http = dynamic_cast<const ErrorHttp *>(&error);
    if (!http || !http->causa)
        return false;
    return http->causa->tipo == TipoErrorRed::sinConexion ||
           http->causa->tipo == TipoErrorRed::tiempoAgotado ||
           http->causa->tipo == TipoErrorRed::resultadoDesconocido;
}

// Rethrows to reach the object and leaves the decision to the overload above. Null, or something
// thrown that is not a std::exception, gives false.
bool esProblemaDeConexion(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return esProblemaDeConexion(e);
    } catch (...) {
    }
    return false;
}

QString textoRespuestaInesperada()
{
    return u"El servidor respondió de forma inesperada. Intenta de nuevo más tarde."_s;
}

QString textoSesionTerminada()
{
    return u"Tu sesión terminó; vuelve a iniciar sesión."_s;
}

// Only ErrorHttp carries this flag, so a NetworkException gives false whatever its message says.
bool esSesionTerminada(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ErrorHttp &e) {
        return e.sesionTerminada;
    } catch (...) {
    }
    return false;
}

QString mensajeErrorGeneral()
{
    return u"Ocurrió un error inesperado. Intenta de nuevo."_s;
}

// An ErrorHttp that has not been given its cause gets the general text, since nothing is
// translated here.
QString mensajeDeError(const std::exception_ptr &error)
{
    if (const auto excepcion = networkExceptionDe(error))
        return excepcion->mensaje;
    return mensajeErrorGeneral();
}

} // namespace tvx
