/*
 * Turns a caught exception into a message and a type name by throwing it again inside a local try,
 * and sends both as an error report.
 */
#include "core/utils/reportar_excepcion.h"

#include "core/utils/destino_reportes.h"
#include "core/utils/lanzar_sin_esperar.h"

namespace tvx {

QString mensajeDeExcepcion(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Excepción sin mensaje");
    }
}

QString tipoDeExcepcion(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return nombreLegibleDeTipo(typeid(e));
    } catch (...) {
        return QStringLiteral("desconocido");
    }
}

void reportarExcepcion(const std::exception_ptr &error)
{
    // Rethrowing a null pointer is undefined, so it stops here; std::current_exception gives null
    // outside a catch block.
    if (!error)
        return;
    enviarReporte(mensajeDeExcepcion(error), tipoDeExcepcion(error));
}

void reportarExcepcionActual()
{
    reportarExcepcion(std::current_exception());
}

} // namespace tvx
