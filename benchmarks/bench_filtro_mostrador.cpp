// The counter's cost per keystroke: with 20,000 and with 100,000 products loaded, the time from a
// query (what the search debouncer runs) to the first page of cards built and laid out on screen,
// and beside it the filter alone and the step's floor in the same run (the bare match over the
// same search texts and a repaint of the page). Goal: the whole step's 95th percentile within
// twice its floor's.
#include "core/plataforma/reproductor_audio.h"
#include "core/utils/busqueda.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/ventas/ventas_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>
#include <cmath>

using namespace tvx;
using tvx::bench::hastaLaPantalla;

namespace {

QList<Producto> catalogo(int n)
{
    const QStringList marcas{QStringLiteral("NGK"),      QStringLiteral("Bosch"),
                             QStringLiteral("Denso"),    QStringLiteral("Gonher"),
                             QStringLiteral("Champion"), QStringLiteral("Monroe"),
                             QStringLiteral("Gates")};
    const QStringList piezas{
        QStringLiteral("Bujía de iridio"),      QStringLiteral("Filtro de aceite"),
        QStringLiteral("Balata delantera"),     QStringLiteral("Piñón de arranque"),
        QStringLiteral("Amortiguador trasero"), QStringLiteral("Banda de distribución")};
    const QStringList categorias{QStringLiteral("Encendido"), QStringLiteral("Filtros"),
                                 QStringLiteral("Frenos"), QStringLiteral("Motor"),
                                 QStringLiteral("Suspensión")};
    QList<Producto> productos;
    productos.reserve(n);
    for (int i = 0; i < n; ++i) {
        Producto p;
        p.idProducto = QString::number(i + 1);
        p.nombre = piezas[i % piezas.size()] + QStringLiteral(" modelo %1").arg(i);
        p.sku = QStringLiteral("SKU-%1").arg(i, 6, 10, QLatin1Char('0'));
        p.codigoBarras = QStringLiteral("750%1").arg(i, 10, 10, QLatin1Char('0'));
        p.numeroParteOem = QStringLiteral("OEM%1").arg(i * 7);
        p.marca = marcas[(i / 6) % marcas.size()];
        p.categoria = categorias[i % categorias.size()];
        p.precioVenta = 50 + (i % 900);
        p.stockActual = i % 40;
        productos.append(p);
    }
    return productos;
}

struct Medida
{
    double mediana = 0;
    double p95 = 0;
    double peor = 0;
};

Medida resumir(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    const qsizetype i95 = std::min(ms.size() - 1, qsizetype(std::ceil(ms.size() * 0.95)) - 1);
    return {ms.at(ms.size() / 2), ms.at(i95), ms.last()};
}

} // namespace

int main(int argc, char **argv)
{
    bench::AppBench app(argc, argv);

    // Nothing of the user's is touched, and the page's own loads fail at once.
    bench::EscenaBench escena;
    escena.sinServidor();
    establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());

    VentasPage pagina(QStringLiteral("12"), QStringLiteral("Refaccionaria"));
    pagina.resize(1280, 900);
    pagina.show();
    QElapsedTimer espera;
    espera.start();
    while (pagina.cargasEnCurso() && espera.elapsed() < 15000)
        app.processEvents(QEventLoop::AllEvents, 20);

    QTextStream out(stdout);
    tvx::bench::Veredictos veredictos;
    for (const int n : {20000, 100000}) {
        QList<Producto> productos = catalogo(n);
        QList<QString> textos;
        textos.reserve(n);
        for (const Producto &p : std::as_const(productos))
            textos.append(calcularTextoBusqueda(camposBusquedaMostrador(p)));
        QElapsedTimer reloj;
        reloj.start();
        pagina.establecerProductos(std::move(productos));
        app.processEvents();
        const double carga = double(reloj.nsecsElapsed()) / 1e6;

        // Each query follows the previous one as a cashier types; the last ones match many
        // products.
        const QStringList consultas{
            QStringLiteral("b"),         QStringLiteral("bu"),
            QStringLiteral("buj"),       QStringLiteral("bujia"),
            QStringLiteral("bujia ngk"), QStringLiteral("bujia ngk 12"),
            QStringLiteral("filtro"),    QStringLiteral("filtro gon"),
            QStringLiteral("sku-0199"),  QStringLiteral("7500000123"),
            QStringLiteral("zzzz"),      QString(),
            QStringLiteral("a"),         QStringLiteral("modelo"),
            QStringLiteral("piñon"),
        };
        QList<double> pasos;
        QList<double> construir;
        QList<double> pisos;
        int tarjetas = 0;
        for (int ronda = 0; ronda < 5; ++ronda) {
            for (const QString &consulta : consultas) {
                pagina.campoBusqueda()->setText(consulta);
                reloj.restart();
                pagina.buscarAhora();
                construir.append(double(reloj.nsecsElapsed()) / 1e6);
                // The cards on screen: shown, polished, laid out and painted.
                hastaLaPantalla();
                pasos.append(double(reloj.nsecsElapsed()) / 1e6);
                tarjetas = int(pagina.tarjetasProductos().size());

                reloj.restart();
                bench::coincidenciasDesnudas(textos, consulta);
                pisos.append(bench::milisegundos(reloj) + bench::msRepintado(pagina));
            }
        }
        const Medida paso = resumir(pasos);
        const Medida armado = resumir(construir);
        out << "productos: " << n
            << ", la lista puesta en la página (textos de búsqueda y primera página): " << carga
            << " ms\n"
            << "consulta -> primera página de tarjetas: mediana " << paso.mediana << " ms, p95 "
            << paso.p95 << " ms, peor " << paso.peor << " ms; su piso: mediana "
            << resumir(pisos).mediana << " ms\n"
            << "  de ello, filtrar y rellenar las tarjetas: mediana " << armado.mediana
            << " ms, p95 " << armado.p95 << " ms, peor " << armado.peor << " ms\n"
            << "tarjetas en la última página: " << tarjetas << "\n";
        out.flush();
        veredictos.anotarTecla(
            QStringLiteral("mostrador: tecla a primera página con %1 productos").arg(n), pasos,
            pisos);
    }
    return veredictos.codigo();
}
