// Filters 100,000 synthetic products by a two-word query and reports, beside it, a plain
// substring scan over the same precomputed texts. Goal: within 2x of the plain scan.
#include "core/utils/busqueda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

using namespace tvx;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList marcas{QStringLiteral("NGK"), QStringLiteral("Bosch"), QStringLiteral("Denso"),
                             QStringLiteral("Gonher"), QStringLiteral("Champion")};
    const QStringList piezas{QStringLiteral("Bujía"), QStringLiteral("Filtro de aceite"),
                             QStringLiteral("Balata"), QStringLiteral("Piñón"),
                             QStringLiteral("Amortiguador")};
    QStringList textos;
    textos.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        textos.append(calcularTextoBusqueda({piezas[i % 5] + QStringLiteral(" modelo %1").arg(i),
                                             marcas[(i / 5) % 5],
                                             QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                                             QStringLiteral("75010%1").arg(i)}));
    const QString consulta = QStringLiteral("bujía ngk");
    const QStringList palabras{QStringLiteral("bujia"), QStringLiteral("ngk")};

    auto medir = [&](auto &&filtro) {
        qint64 mejor = std::numeric_limits<qint64>::max();
        int encontrados = 0;
        for (int ronda = 0; ronda < 15; ++ronda) {
            QElapsedTimer reloj;
            reloj.start();
            encontrados = 0;
            for (const QString &t : textos)
                encontrados += filtro(t) ? 1 : 0;
            mejor = std::min(mejor, reloj.nsecsElapsed());
        }
        return std::pair{mejor, encontrados};
    };
    const auto [precalculada, n1] = medir([&](const QString &t) {
        return coincideBusquedaPrecalculada(consulta, t);
    });
    const auto [plano, n2] = medir([&](const QString &t) {
        return t.contains(palabras[0]) && t.contains(palabras[1]);
    });
    QTextStream out(stdout);
    out << "coincideBusquedaPrecalculada: " << precalculada / 1000 << " us (" << n1 << " hits)\n"
        << "plain substring scan:         " << plano / 1000 << " us (" << n2 << " hits)\n"
        << "ratio: " << double(precalculada) / double(plano) << " (goal <= 2)\n";
    return n1 == n2 ? 0 : 1;
}
