// What the page benchmarks share: the offscreen platform, waiting on the event loop, timings in
// milliseconds and their median, the process's resident memory and the demo server run as a
// process.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace tvx::bench {

// A line of the process's status in KiB, -1 where the system does not say.
inline qint64 estadoProcesoKb(const QByteArray &campo)
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith(QByteArray(campo + ':')))
            return linea.mid(campo.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resident memory in KiB, now and the highest so far.
inline qint64 memoriaResidenteKb()
{
    return estadoProcesoKb("VmRSS");
}
inline qint64 memoriaPicoKb()
{
    return estadoProcesoKb("VmHWM");
}
// Starts the highest-so-far afresh (Linux), so a peak belongs to what runs after.
inline void reiniciarPico()
{
    QFile limpiar(QStringLiteral("/proc/self/clear_refs"));
    if (limpiar.open(QIODevice::WriteOnly))
        limpiar.write("5");
}

// Before the QApplication: draw without a screen unless the caller chose a platform.
inline void sinPantallaSalvoOtra()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the event loop while `seguir()` holds, for `limiteMs` at the most.
template <typename Condicion> void esperarMientras(Condicion seguir, int limiteMs)
{
    QElapsedTimer espera;
    espera.start();
    while (seguir() && espera.elapsed() < limiteMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What the application's own loop does between events: objects let go of (a page left
        // for another) are deleted, instead of piling up as they would outside any loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Runs the event loop until a pass finds nothing to do (timers due later wait), for ten seconds
// at the most.
inline void hastaQuieta()
{
    QElapsedTimer espera;
    espera.start();
    QAbstractEventDispatcher *despachador = QAbstractEventDispatcher::instance();
    while (espera.elapsed() < 10000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!despachador->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// How a stall probe looks at the event loop: how often it ticks, from which gap it names one on
// stderr, for how long it waits at the most, and whether it asks for a precise timer.
struct SondaHuecos
{
    int intervaloMs;
    qint64 avisoMs;
    qint64 limiteMs;
    bool precisa;
};

// The longest gap of the event loop, in ms, from `paso` until `listo` holds and `despues` ms more
// (what is painted and laid out after); -1 when it never got there within the probe's limit.
inline qint64 peorHuecoDelBucle(const std::function<void()> &paso,
                                const std::function<bool()> &listo, qint64 despues,
                                const SondaHuecos &sonda)
{
    QElapsedTimer reloj;
    QElapsedTimer desdeUltimo;
    qint64 peor = 0;
    qint64 terminado = -1;
    QEventLoop bucle;
    QTimer vigia;
    if (sonda.precisa)
        vigia.setTimerType(Qt::PreciseTimer);
    vigia.setInterval(sonda.intervaloMs);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const qint64 hueco = desdeUltimo.restart();
        peor = std::max(peor, hueco);
        if (hueco >= sonda.avisoMs)
            std::fprintf(stderr, "    hueco de %lld ms, terminó a los %lld ms\n",
                         static_cast<long long>(hueco), static_cast<long long>(reloj.elapsed()));
        if (terminado < 0 && listo())
            terminado = reloj.elapsed();
        if ((terminado >= 0 && reloj.elapsed() >= terminado + despues) ||
            reloj.elapsed() > sonda.limiteMs)
            bucle.quit();
    });
    reloj.start();
    desdeUltimo.start();
    vigia.start();
    paso();
    bucle.exec();
    return terminado >= 0 ? peor : -1;
}

// What the window does before the next frame once a list changed: the layouts it asked for, then
// the repaint of what moved. A keystroke is measured up to here.
inline void hastaLaPantalla()
{
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    QCoreApplication::processEvents();
}

inline double milisegundos(const QElapsedTimer &reloj)
{
    return double(reloj.nsecsElapsed()) / 1e6;
}

// One repaint of `vista` as it shows now, to the screen: with the query matched over the same
// texts, normalised beforehand, it is the least a keystroke costs in this run, the floor the
// keystroke benchmarks judge it against. A fixed figure followed the machine instead: the same
// bare loops took up to 60 % longer in one run than in the one before.
inline double msRepintado(QWidget &vista)
{
    QElapsedTimer reloj;
    reloj.start();
    vista.update();
    hastaLaPantalla();
    return milisegundos(reloj);
}

// "12.3" MiB, or "?" where the memory could not be read.
inline QString textoMiB(qint64 kb)
{
    return kb >= 0 ? QString::number(kb / 1024.0, 'f', 1) : QStringLiteral("?");
}

// The growth between two readings of memoriaResidenteKb(), -1 when either is unknown.
inline qint64 crecimientoKb(qint64 antes, qint64 despues)
{
    return antes >= 0 && despues >= 0 ? despues - antes : -1;
}

inline double mediana(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

// The 95th percentile (nearest rank).
inline double percentil95(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const qsizetype rango = (ms.size() * 95 + 99) / 100;
    return ms.at(std::clamp<qsizetype>(rango - 1, 0, ms.size() - 1));
}

// The figures a benchmark measured, each against its goal. Each prints one line that
// scripts/medir.sh gathers into its table ("medida<TAB>figure<TAB>value<TAB>goal<TAB>verdict");
// `codigo()` is the program's exit code: 1 when any goal was missed.
class Veredictos
{
public:
    // A figure that must stay below `meta` (or, with `alMenos`, reach it).
    bool anotar(const QString &figura, double valor, double meta, const QString &unidad,
                bool alMenos = false)
    {
        const bool cumple = alMenos ? valor >= meta : valor < meta;
        _fallos += cumple ? 0 : 1;
        const QString linea = QStringLiteral("medida\t%1\t%2 %3\t%4 %5 %3\t%6\n")
                                  .arg(figura, QString::number(valor, 'f', 1), unidad,
                                       alMenos ? QStringLiteral(">=") : QStringLiteral("<"),
                                       QString::number(meta, 'g', 6),
                                       cumple ? QStringLiteral("OK") : QStringLiteral("FALLA"));
        std::fputs(linea.toUtf8().constData(), stdout);
        std::fflush(stdout);
        return cumple;
    }
    // A keystroke's 95th percentile, at most `veces` its floor's over the same keystrokes (the
    // bare match and a repaint, msRepintado); the time itself is printed beside it.
    bool anotarTecla(const QString &figura, const QList<double> &pasos, const QList<double> &pisos,
                     double veces = kVecesPisoTecla)
    {
        const double paso = percentil95(pasos);
        const double piso = percentil95(pisos);
        referencia(figura + QStringLiteral(" (tiempo)"), paso, QStringLiteral("ms p95"));
        referencia(figura + QStringLiteral(" (piso)"), piso, QStringLiteral("ms p95"));
        return anotar(figura, piso > 0 ? paso / piso : 1e9, veces,
                      QStringLiteral("veces el piso"));
    }
    static constexpr double kVecesPisoTecla = 2;
    // A figure with no goal of its own, printed beside those it is the yardstick of.
    void referencia(const QString &figura, double valor, const QString &unidad)
    {
        const QString linea = QStringLiteral("medida\t%1\t%2 %3\t(referencia)\tOK\n")
                                  .arg(figura, QString::number(valor, 'f', 1), unidad);
        std::fputs(linea.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    // A figure that could not be measured counts as a miss.
    void sinMedir(const QString &figura)
    {
        ++_fallos;
        const QString linea = QStringLiteral("medida\t%1\t?\t-\tFALLA\n").arg(figura);
        std::fputs(linea.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    int codigo() const { return _fallos > 0 ? 1 : 0; }

private:
    int _fallos = 0;
};

// Starts the demo server seeded with `productos` products, its data in `carpeta`, and waits
// until it listens: its base address, or empty when it did not start.
inline QString iniciarServidorDemo(QProcess &demo, const QString &programa, const QString &carpeta,
                                   int productos)
{
    demo.start(programa, {QStringLiteral("--puerto"), QStringLiteral("0"),
                          QStringLiteral("--datos"), carpeta, QStringLiteral("--productos"),
                          QString::number(productos)});
    static const QRegularExpression escucha(
        QStringLiteral("escuchando en (http://127.0.0.1:\\d+)"));
    QByteArray impreso;
    QRegularExpressionMatch encontrado;
    const bool termino = QTest::qWaitFor(
        [&] {
            impreso += demo.readAllStandardOutput();
            encontrado = escucha.match(QString::fromUtf8(impreso));
            return encontrado.hasMatch() || demo.state() == QProcess::NotRunning;
        },
        600000);
    return termino && encontrado.hasMatch() ? encontrado.captured(1) : QString();
}

} // namespace tvx::bench
