#include "core/services/sonido_service.h"

#include "core/plataforma/reproductor_audio.h"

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
    }
}

} // namespace tvx
