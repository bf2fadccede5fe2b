// What the page benchmarks share: the process's resident memory, a median and the demo server
// run as a process.
#pragma once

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
    QTest::qWaitFor(
        [&] {
            impreso += demo.readAllStandardOutput();
            encontrado = escucha.match(QString::fromUtf8(impreso));
            return encontrado.hasMatch() || demo.state() == QProcess::NotRunning;
        },
        600000);
    return encontrado.hasMatch() ? encontrado.captured(1) : QString();
}

} // namespace tvx::bench
