#pragma once

#include <QByteArray>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tvx {

enum class TipoErrorRed {
    sinConexion,
    tiempoAgotado,
    servidorCaido,
    noAutorizado,
    errorValidacion,
    desconocido,
    resultadoDesconocido, // a write went out and no answer came: it may have been applied
};

// "TipoErrorRed.sinConexion", ...
QString textoTipoErrorRed(TipoErrorRed tipo);

// The one failure type that request services let reach the pages.
class NetworkException : public std::exception
{
public:
    NetworkException(TipoErrorRed tipo, QString mensaje, std::optional<int> statusCode = {},
                     std::optional<QString> detalle = {});

    TipoErrorRed tipo;
    QString mensaje;
    std::optional<int> statusCode;
    std::optional<QString> detalle;

    // "NetworkException(TipoErrorRed.x): mensaje"
    QString toString() const;
    const char *what() const noexcept override { return _what.c_str(); }

private:
    std::string _what;
};

// How the HTTP client itself saw a failure, before translation.
enum class TipoFallaHttp {
    tiempoConexion,
    tiempoEnvio,
    tiempoRecepcion,
    certificadoInvalido,
    cancelado,
    errorConexion,   // never reached the server: any method may be re-sent
    conexionCortada, // closed or reset after the request started to leave, before its answer
    respuestaError,  // an answer with a status outside 200-299
    cuerpoExcesivo,  // an answer larger than the client reads
    // The server answered, but not in a form we read: an ambiguous length, a folded or oversized
    // head, a status line libcurl refuses. Whatever it said of a write is lost with it.
    respuestaIlegible,
    desconocido,
};

// The HTTP client's error: the request, the answer if any, its kind and its own message, with
// the translated NetworkException as its cause (absent on the expired sign-in give-up path).
class ErrorHttp : public std::exception
{
public:
    QString metodo;
    QString ruta; // as the caller gave it, relative to the base address
    TipoFallaHttp tipo = TipoFallaHttp::desconocido;
    std::optional<int> statusCode;
    QByteArray cuerpoRespuesta;
    QString mensajeCliente;
    std::optional<NetworkException> causa;
    // Whether any byte of the request went out: the server may then have acted on it.
    bool quizaLlego = false;
    // Cut by the request's overall deadline rather than by one of its phases.
    bool porPlazoTotal = false;
    // Refused because the sign-in ended (401, and no renewal could help): nothing was done.
    bool sesionTerminada = false;
    // The status with which the network's proxy refused the tunnel to the server (403 or 407),
    // on a connection error: the request itself never left.
    std::optional<int> estadoProxy;

    const char *what() const noexcept override;

private:
    mutable std::string _what;
};

// The server's own text in an error answer: "detail" when it is a non-blank string, else the
// "msg" of the first item when "detail" is a list.
std::optional<QString> textoDelServidor(const QByteArray &cuerpo);

// The Spanish reading of a failure of the HTTP client. What a gateway or proxy answered in the
// server's place (no {"detail"} of the server in it) is read for what it is: a proxy's refusal
// (407, or a 403 without the server's detail) sent nothing on, and no status is given for it; a
// 504, or a 502 or 503 without the server's detail, leaves a write's outcome unknown.
NetworkException traducirFalla(const ErrorHttp &falla);

// True only for an ErrorHttp whose cause is sinConexion, tiempoAgotado or resultadoDesconocido.
bool esProblemaDeConexion(const std::exception_ptr &error);
bool esProblemaDeConexion(const std::exception &error);

// The NetworkException carried by a failure, if any (an ErrorHttp's cause or the exception itself).
std::optional<NetworkException> networkExceptionDe(const std::exception_ptr &error);

// What a page shows for a failure: the NetworkException's mensaje, else the general text
// "Ocurrió un error inesperado. Intenta de nuevo.".
QString mensajeDeError(const std::exception_ptr &error);
QString mensajeErrorGeneral();

// "El servidor respondió de forma inesperada. Intenta de nuevo más tarde.": an answer outside
// 200-299 that is neither a refusal (4xx) nor a server failure (5xx), such as a redirect.
QString textoRespuestaInesperada();

// "Tu sesión terminó; vuelve a iniciar sesión."
QString textoSesionTerminada();
// Whether a failure is a request refused because the sign-in ended (nothing was done).
bool esSesionTerminada(const std::exception_ptr &error);

} // namespace tvx
