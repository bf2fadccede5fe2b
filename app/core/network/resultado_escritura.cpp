#include "core/network/resultado_escritura.h"

#include "core/network/network_exception.h"
#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

using namespace Qt::StringLiterals;

namespace tvx {

QString mensajeResultadoDesconocido()
{
    return u"No sabemos si se guardó… La conexión se cortó antes de la respuesta del servidor y "
           u"el cambio pudo haberse aplicado. Revisa la información actualizada antes de "
           u"repetirlo."_s;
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
        const NetworkException traducida = error.causa.value_or(traducirFalla(error));
        resultado.mensaje = traducida.mensaje;
        if (error.tipo == TipoFallaHttp::respuestaError) {
            resultado.desenlace = DesenlaceEscritura::rechazada;
            resultado.statusCode = error.statusCode;
        } else if (traducida.tipo == TipoErrorRed::resultadoDesconocido) {
            resultado.desenlace = DesenlaceEscritura::desconocida;
        } else {
            resultado.desenlace = DesenlaceEscritura::noEnviada;
        }
    } catch (const NetworkException &error) {
        resultado.desenlace = error.tipo == TipoErrorRed::resultadoDesconocido
                                  ? DesenlaceEscritura::desconocida
                                  : DesenlaceEscritura::rechazada;
        resultado.statusCode = error.statusCode;
        resultado.mensaje = error.mensaje;
    } catch (const ErrorDecodificacion &) {
        resultado.desenlace = DesenlaceEscritura::hechaIlegible; // a 2xx was being read
    } catch (const Json::exception &) {
        resultado.desenlace = DesenlaceEscritura::hechaIlegible;
    } catch (...) {
        // Not the request's failure nor its answer's: whether it went out is not known.
        resultado.desenlace = DesenlaceEscritura::desconocida;
        resultado.mensaje = mensajeResultadoDesconocido();
    }
    return resultado;
}

ResultadoEscritura ResultadoEscritura::deReportando(const std::exception_ptr &falla)
{
    ResultadoEscritura resultado = de(falla);
    bool deLaRed = false;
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

bool esResultadoDesconocido(const std::exception_ptr &falla)
{
    return falla && ResultadoEscritura::de(falla).desconocida();
}

} // namespace tvx
