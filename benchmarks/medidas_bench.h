// What the page benchmarks share: the offscreen platform, waiting on the event loop, timings in
// milliseconds and their median, the process's resident memory and the demo server run as a
// process.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>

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
    while (seguir() && espera.elapsed() < limiteMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline double milisegundos(const QElapsedTimer &reloj)
{
    return double(reloj.nsecsElapsed()) / 1e6;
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
