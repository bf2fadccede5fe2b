/*
 * Checks the scanner beep through a replaceable global player: a counting player shows what the
 * service asks of it, and a failing one shows that its exception stays inside the service. Both
 * tests install their player before they call the singleton.
 */
#include "core/plataforma/reproductor_audio.h"
#include "core/services/sonido_service.h"
#include "registro_pruebas.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <stdexcept>

using namespace tvx;

namespace {

// A player whose every call fails, like one without an audio device.
class ReproductorRoto : public ReproductorAudio
{
public:
    void detener() override { throw std::runtime_error("sin dispositivo"); }
    void reproducir(const QUrl &) override { throw std::runtime_error("sin dispositivo"); }
};

} // namespace

class TstSonidoService : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test, so neither the throwing player nor a counter with old totals reaches
    // the next one.
    void cleanup() { establecerReproductorAudio(std::make_unique<ReproductorAudioContador>()); }

    void reiniciaYTocaElSonidoEmpaquetado()
    {
        auto contador = std::make_unique<ReproductorAudioContador>();
        // The move below gives up ownership, so this pointer is valid only while that player stays
        // installed.
        ReproductorAudioContador *c = contador.get();
        establecerReproductorAudio(std::move(contador));
        SonidoService::instancia().reproducirBeepEscaner();
        SonidoService::instancia().reproducirBeepEscaner();
        QCOMPARE(c->reproducciones(), 2);
        QCOMPARE(c->detenciones(), 2);
        QCOMPARE(c->ultimo(), QUrl(QStringLiteral("qrc:/sonidos/beep_escaner.wav")));

        // The packaged file: a short PCM WAVE.
        QFile archivo(QStringLiteral(":/sonidos/beep_escaner.wav"));
        QVERIFY(archivo.open(QIODevice::ReadOnly));
        const QByteArray datos = archivo.readAll();
        // A canonical PCM header takes 44 bytes; anything beyond leaves room for samples.
        QVERIFY(datos.size() > 44);
        QCOMPARE(datos.left(4), QByteArray("RIFF"));
        QCOMPARE(datos.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(datos.constData() + 20), quint16(1)); // PCM
    }

    void unFalloDelReproductorNoSale()
    {
        establecerReproductorAudio(std::make_unique<ReproductorRoto>());
        SonidoService::instancia().reproducirBeepEscaner(); // must not throw
    }
};

TOVARAL_PRUEBA(TstSonidoService)
#include "tst_sonido_service.moc"
