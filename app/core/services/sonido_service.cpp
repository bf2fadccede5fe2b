#include "core/services/sonido_service.h"

#include "core/plataforma/reproductor_audio.h"
#include "core/utils/reportar_excepcion.h"

#include <utility>

namespace tvx {

SonidoService &SonidoService::instancia()
{
    static SonidoService servicio;
    return servicio;
}

void SonidoService::reproducirBeepEscaner()
{
    try {
        ReproductorAudio &reproductor = reproductorAudio();
        reproductor.detener();
        reproductor.reproducir(beepEscaner());
    } catch (...) {
        // Scanning goes on without the beep; a sound device that fails does so on every scan,
        // so only its first failure is reported.
        static bool reportado = false;
        if (!std::exchange(reportado, true))
            reportarExcepcionActual();
    }
}

} // namespace tvx
