/*
 * Decides what became of a write that failed: refused, not sent, done but with an unreadable
 * answer, or unknown. ResultadoEscritura::de rethrows the stored exception and chooses the outcome
 * from its type, calling traducirFalla when an ErrorHttp has no cause yet. The dependency runs
 * both ways, since traducirFalla itself relies on puedeGuardar and mensajeResultadoDesconocido
 * from here. deReportando adds an error report for failures that did not come from the network.
 */
#include "core/network/resultado_escritura.h"

#include "core/network/network_exception.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

using namespace Qt::StringLiterals;

namespace tvx {

QString mensajeResultadoDesconocido(FaltaDeRespuesta causa)
{
    switch (causa) {
    case FaltaDeRespuesta::tiempo:
        return u"No sabemos si se guardó… El servidor tardó demasiado en responder y el cambio "
               u"pudo haberse aplicado. Revisa la información actualizada antes de repetirlo."_s;
    case FaltaDeRespuesta::intermediario:
        return u"No sabemos si se guardó… Un proxy de la red respondió con un error en lugar del "
               u"servidor y el cambio pudo haberse aplicado. Revisa la información actualizada "
               u"antes de repetirlo."_s;
    case FaltaDeRespuesta::ilegible:
        return u"No sabemos si se guardó… El servidor respondió, pero su respuesta no se pudo "
               u"leer y el cambio pudo haberse aplicado. Revisa la información actualizada antes "
               u"de repetirlo."_s;
    case FaltaDeRespuesta::corte:
        break;
    }
    return u"No sabemos si se guardó… La conexión se cortó antes de la respuesta del servidor y "
           u"el cambio pudo haberse aplicado. Revisa la información actualizada antes de "
           u"repetirlo."_s;
}

// Errs towards true: a method or path not named here counts as a write, so its lost answer is
// reported as unknown. Paths are compared whole and with case.
bool ResultadoEscritura::puedeGuardar(const QString &metodo, const QString &ruta)
{
    if (metodo == u"GET"_s || metodo == u"HEAD"_s || metodo == u"OPTIONS"_s)
        return false;
    for (const QString &soloSesion : {u"/auth/login"_s, u"/auth/verificar-2fa"_s,
                                      u"/auth/refrescar-token"_s, u"/dispositivos/pin-login"_s}) {
        if (ruta == soloSesion)
            return false;
    }
    // Matches by ending, so a POST to "/x/previsualizar" counts as storing nothing, whatever comes
    // before it.
    return !ruta.endsWith(u"/previsualizar"_s);
}

ResultadoEscritura ResultadoEscritura::de(const std::exception_ptr &falla)
{
    ResultadoEscritura resultado;
    resultado.falla = falla;
    if (!falla)
        return resultado;
    try {
        std::rethrow_exception(falla);
    } catch (const ErrorHttp &error) {
        // The cause already attached wins; translating again is for an ErrorHttp that carries
        // none.
        const NetworkException traducida = error.causa.value_or(traducirFalla(error));
        resultado.mensaje = traducida.mensaje;
        // First: a gateway's error answer to a write is no refusal of the server's.
        if (traducida.tipo == TipoErrorRed::resultadoDesconocido) {
            resultado.desenlace = DesenlaceEscritura::desconocida;
            resultado.statusCode = error.statusCode;
        } else if (error.tipo == TipoFallaHttp::respuestaError) {
            resultado.desenlace = DesenlaceEscritura::rechazada;
            resultado.statusCode = error.statusCode;
            // This path may have no cause, and the translation would then give the text for an
            // ordinary refusal, so the message is replaced with the one that asks for a new
            // sign-in.
            if (error.sesionTerminada)
                resultado.mensaje = textoSesionTerminada();
        } else {
            // No answer came and the translation did not call it unknown: either no byte left or
            // the request is one that stores nothing, such as a GET that timed out.
            resultado.desenlace = DesenlaceEscritura::noEnviada;
        }
    } catch (const NetworkException &error) {
        resultado.desenlace = error.tipo == TipoErrorRed::resultadoDesconocido
                                  ? DesenlaceEscritura::desconocida
                                  : DesenlaceEscritura::rechazada;
        resultado.statusCode = error.statusCode;
        resultado.mensaje = error.mensaje;
    } catch (const ErrorDecodificacion &) {
        // The write itself succeeded, so this must not be presented as a failure to repeat.
        resultado.desenlace = DesenlaceEscritura::hechaIlegible; // a 2xx was being read
    } catch (const Json::exception &) {
        resultado.desenlace = DesenlaceEscritura::hechaIlegible;
    } catch (...) {
        // Not the request's failure nor its answer's: whether it went out is not known, and
        // nothing says the connection was cut.
        resultado.desenlace = DesenlaceEscritura::desconocida;
        resultado.mensaje =
            u"No sabemos si se guardó… Revisa la información actualizada antes de repetirlo."_s;
    }
    return resultado;
}

ResultadoEscritura ResultadoEscritura::deReportando(const std::exception_ptr &falla)
{
    ResultadoEscritura resultado = de(falla);
    bool deLaRed = false;
    // A second rethrow, since the outcome alone does not tell the source: desconocida comes both
    // from a lost answer and from an unrelated exception, and only the latter is to be reported.
    try {
        if (falla)
            std::rethrow_exception(falla);
    } catch (const ErrorHttp &) {
        deLaRed = true;
    } catch (const NetworkException &) {
        deLaRed = true;
    } catch (...) {
    }
    if (falla && !deLaRed && resultado.desenlace != DesenlaceEscritura::rechazada)
        reportarExcepcion(falla);
    return resultado;
}

// A null pointer gives false without building a result.
bool esResultadoDesconocido(const std::exception_ptr &falla)
{
    return falla && ResultadoEscritura::de(falla).desconocida();
}

} // namespace tvx
