// Our layer over the audio player: the real one plays through Qt Multimedia, tests count plays.
#pragma once

#include <QString>
#include <QUrl>

#include <memory>

class QSoundEffect;

namespace tvx {

class ReproductorAudio
{
public:
    virtual ~ReproductorAudio() = default;
    // Stops what is playing, if anything; the sound stays loaded.
    virtual void detener() = 0;
    // Plays a short packaged sound once, with no loop.
    virtual void reproducir(const QUrl &sonido) = 0;
};

// The process-wide player: Qt Multimedia unless start-up or a test put another in place.
ReproductorAudio &reproductorAudio();
void establecerReproductorAudio(std::unique_ptr<ReproductorAudio> reproductor);

class ReproductorAudioQt : public ReproductorAudio
{
public:
    ReproductorAudioQt();
    ~ReproductorAudioQt() override;
    void detener() override;
    void reproducir(const QUrl &sonido) override;

private:
    std::unique_ptr<QSoundEffect> _efecto;
};

// Plays nothing and counts; for tests and offscreen renders.
class ReproductorAudioContador : public ReproductorAudio
{
public:
    void detener() override { ++_detenciones; }
    void reproducir(const QUrl &sonido) override
    {
        ++_reproducciones;
        _ultimo = sonido;
    }
    int reproducciones() const { return _reproducciones; }
    int detenciones() const { return _detenciones; }
    QUrl ultimo() const { return _ultimo; }

private:
    int _reproducciones = 0;
    int _detenciones = 0;
    QUrl _ultimo;
};

} // namespace tvx
