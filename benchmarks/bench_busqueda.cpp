// Filters 100,000 synthetic products as the counter does (the query prepared once, then the
// list of matching positions built through ListaBuscable) and reports, beside it, a plain
// substring scan over the same precomputed texts building the same list. Goal: within 2x of the
// plain scan. Several queries, fifteen rounds each; the best round of each is compared.
#include "core/utils/busqueda.h"
#include "core/widgets/lista_buscable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <limits>

using namespace tvx;

namespace {

constexpr int kProductos = 100000;
constexpr int kRondas = 15;

struct Caso
{
    QString consulta;
    QStringList palabras; // the query as the plain scan sees it, already normalised
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList marcas{QStringLiteral("NGK"), QStringLiteral("Bosch"),
                             QStringLiteral("Denso"), QStringLiteral("Gonher"),
                             QStringLiteral("Champion")};
    const QStringList piezas{QStringLiteral("Bujía"), QStringLiteral("Filtro de aceite"),
                             QStringLiteral("Balata"), QStringLiteral("Piñón"),
                             QStringLiteral("Amortiguador")};
    QList<QStringList> productos;
    productos.reserve(kProductos);
    for (int i = 0; i < kProductos; ++i)
        productos.append({piezas[i % 5] + QStringLiteral(" modelo %1").arg(i), marcas[(i / 5) % 5],
                          QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("75010%1").arg(i)});
    // The texts are built once, as a load does on its worker.
    QList<QString> textos;
    textos.reserve(kProductos);
    for (const QStringList &campos : std::as_const(productos))
        textos.append(calcularTextoBusqueda(campos));

    const QList<Caso> casos{
        {QStringLiteral("bujía ngk"), {QStringLiteral("bujia"), QStringLiteral("ngk")}},
        {QStringLiteral("Filtro"), {QStringLiteral("filtro")}},
        {QStringLiteral("sku-0999"), {QStringLiteral("sku-0999")}},
        {QStringLiteral("zzz"), {QStringLiteral("zzz")}},
    };

    ListaBuscable<QStringList> lista([](const QStringList &campos) { return campos; });
    QTextStream out(stdout);
    bool iguales = true;
    double peorRazon = 0;
    for (const Caso &caso : casos) {
        qint64 real = std::numeric_limits<qint64>::max();
        qint64 plano = std::numeric_limits<qint64>::max();
        qsizetype nReal = 0;
        qsizetype nPlano = 0;
        for (int ronda = 0; ronda < kRondas; ++ronda) {
            // Setting the items again (shared copies, no texts built) forgets the last
            // filtering, so every round filters the whole list.
            lista.establecer(productos, textos);
            lista.establecerConsulta(caso.consulta);
            QElapsedTimer reloj;
            reloj.start();
            const QList<qsizetype> indices = lista.indicesFiltrados();
            real = std::min(real, reloj.nsecsElapsed());
            nReal = indices.size();

            reloj.restart();
            QList<qsizetype> planos;
            planos.reserve(64);
            for (qsizetype i = 0; i < textos.size(); ++i) {
                const QString &t = textos.at(i);
                if (std::all_of(caso.palabras.cbegin(), caso.palabras.cend(),
                                [&t](const QString &p) { return t.contains(p); }))
                    planos.append(i);
            }
            plano = std::min(plano, reloj.nsecsElapsed());
            nPlano = planos.size();
        }
        iguales = iguales && nReal == nPlano;
        const double razon = double(real) / double(std::max<qint64>(1, plano));
        peorRazon = std::max(peorRazon, razon);
        out << "\"" << caso.consulta << "\": ConsultaBusqueda + match list " << real / 1000
            << " us, plain scan " << plano / 1000 << " us (" << nReal << " hits), ratio " << razon
            << "\n";
    }
    out << "worst ratio: " << peorRazon << " (goal <= 2)\n";
    return iguales && peorRazon <= 2 ? 0 : 1;
}
