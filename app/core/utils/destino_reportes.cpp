/*
 * Keeps the sender in one process-wide atomic function pointer, null until one is installed, so
 * one thread may report while another replaces it.
 */
#include "core/utils/destino_reportes.h"

#include <atomic>

namespace tvx {

namespace {

std::atomic<EnviarReporte> &destino()
{
    static std::atomic<EnviarReporte> enviar{nullptr};
    return enviar;
}

} // namespace

void establecerDestinoReportes(EnviarReporte enviar)
{
    destino().store(enviar);
}

void enviarReporte(const QString &mensaje, const QString &tipoExcepcion)
{
    if (const EnviarReporte enviar = destino().load())
        enviar(mensaje, tipoExcepcion);
}

} // namespace tvx
