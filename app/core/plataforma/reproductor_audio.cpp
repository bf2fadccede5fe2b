#include "core/plataforma/reproductor_audio.h"

#include <QCoreApplication>
#include <QSoundEffect>

namespace tvx {

namespace {
std::unique_ptr<ReproductorAudio> &reproductorGlobal()
{
    static std::unique_ptr<ReproductorAudio> instancia;
    return instancia;
}
} // namespace

// The player goes while the application still exists: the audio library's own state is torn
// down among the static destructors, and a sound object left for them to destroy crashes the
// exit.
void soltarReproductor()
{
    reproductorGlobal().reset();
}

ReproductorAudio &reproductorAudio()
{
    auto &reproductor = reproductorGlobal();
    if (!reproductor) {
        reproductor = std::make_unique<ReproductorAudioQt>();
        if (QCoreApplication::instance())
            qAddPostRoutine(&soltarReproductor);
    }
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
