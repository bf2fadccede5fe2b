#include "core/plataforma/reproductor_audio.h"

#include <QSoundEffect>

namespace tvx {

namespace {
std::unique_ptr<ReproductorAudio> &reproductorGlobal()
{
    static std::unique_ptr<ReproductorAudio> instancia;
    return instancia;
}
} // namespace

ReproductorAudio &reproductorAudio()
{
    auto &reproductor = reproductorGlobal();
    if (!reproductor)
        reproductor = std::make_unique<ReproductorAudioQt>();
    return *reproductor;
}

void establecerReproductorAudio(std::unique_ptr<ReproductorAudio> reproductor)
{
    reproductorGlobal() = std::move(reproductor);
}

ReproductorAudioQt::ReproductorAudioQt() = default;
ReproductorAudioQt::~ReproductorAudioQt() = default;

void ReproductorAudioQt::detener()
{
    if (_efecto)
        _efecto->stop();
}

void ReproductorAudioQt::reproducir(const QUrl &sonido)
{
    if (!_efecto) {
        _efecto = std::make_unique<QSoundEffect>();
        _efecto->setLoopCount(1);
    }
    // Loaded once and kept: a scan right after another must not wait for the file again.
    if (_efecto->source() != sonido)
        _efecto->setSource(sonido);
    _efecto->play();
}

} // namespace tvx
