// What the page benchmarks share: the process's resident memory and a median.
#pragma once

#include <QFile>
#include <QList>

#include <algorithm>

namespace tvx::bench {

// Resident memory in KiB, -1 where the system does not say.
inline qint64 memoriaResidenteKb()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline double mediana(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.at(ms.size() / 2);
}

} // namespace tvx::bench
