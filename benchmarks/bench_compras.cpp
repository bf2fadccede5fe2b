// The purchases page with 20,000 products: a keystroke in "Nueva compra" (filter, sort by stock
// and the first page of 20 cards on screen) and in the new-order search (at most 8 rows), beside
// a bare search loop over the same search texts. Goal: half a frame (8 ms) a keystroke at the 95th
// percentile, in both.
#include "core/models/producto.h"
#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/compras/catalogo_compras.h"
#include "pages/compras/dialogo_nueva_orden.h"
#include "pages/compras/nueva_compra_tab.h"
#include "pages/ventas/selector_productos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

using namespace tvx;
using namespace tvx::bench;

namespace {

QList<Producto> productos(int n)
{
    const char *nombres[] = {"Balata delantera cerámica", "Filtro de aceite", "Bujía de iridio",
                             "Amortiguador trasero", "Banda de distribución", "Bomba de agua"};
    const char *marcas[] = {"Brembo", "Fram", "NGK", "Monroe", "Gates", "Bosch"};
    QList<Producto> lista;
    lista.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Json json{{"id_producto", "p" + std::to_string(i)},
                        {"nombre", std::string(nombres[i % 6]) + " " + std::to_string(i)},
                        {"sku", "SKU-" + std::to_string(i)},
                        {"codigo_barras", std::to_string(7501000000000LL + i)},
                        {"marca", marcas[(i / 6) % 6]},
                        {"categoria", "Refacciones"},
                        {"precio_compra", 50.5 + i % 400},
                        {"precio_venta", 89.9 + i % 500},
                        {"stock_actual", (i * 7919) % 60 - 3},
                        {"stock_minimo", 2}};
        lista.append(Producto::fromJson(json));
    }
    return lista;
}

// The milliseconds of typing `consultas` in turn into `campo` (the field searches at every key),
// each up to the changed list on screen.
QList<double> teclear(QLineEdit *campo, const QStringList &consultas)
{
    QList<double> tiempos;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : consultas) {
            reloj.restart();
            campo->setText(consulta);
            hastaLaPantalla();
            tiempos.append(milisegundos(reloj));
        }
    }
    return tiempos;
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    const int n = 20000;
    const QList<Producto> lista = productos(n);
    QElapsedTimer reloj;
    reloj.start();
    const CatalogoCompras catalogo(lista);
    const double indexado = milisegundos(reloj);

    const QStringList consultas = {QStringLiteral("b"),    QStringLiteral("ba"),
                                   QStringLiteral("bal"),  QStringLiteral("bala"),
                                   QStringLiteral("bala 1"), QStringLiteral("brembo"),
                                   QStringLiteral("filtro fram"), QString()};

    NuevaCompraTab tab;
    tab.resize(1280, 800);
    tab.show();
    tab.establecerDatos(catalogo, {});
    app.processEvents();
    const QList<double> nueva = teclear(tab.busqueda(), consultas);
    const double mNueva = mediana(nueva);

    auto *dialogo = new DialogoNuevaOrden(QStringLiteral("12"), nullptr, catalogo, {});
    dialogo->show();
    app.processEvents();
    const QList<double> orden = teclear(dialogo->busqueda(), consultas);
    const double mOrden = mediana(orden);
    delete dialogo;

    QList<QString> textos;
    textos.reserve(n);
    for (const Producto &p : lista)
        textos.append(calcularTextoBusqueda(camposBusquedaMostrador(p)));
    QList<double> desnudo;
    qsizetype coincidencias = 0;
    for (int ronda = 0; ronda < 3; ++ronda) {
        for (const QString &consulta : consultas) {
            reloj.restart();
            const ConsultaBusqueda busqueda(consulta);
            for (const QString &texto : std::as_const(textos))
                coincidencias += busqueda.coincide(texto) ? 1 : 0;
            desnudo.append(milisegundos(reloj));
        }
    }
    const double mDesnudo = mediana(desnudo);

    QTextStream out(stdout);
    out << "productos: " << n << " (textos de búsqueda armados en " << indexado << " ms)\n"
        << "tecla en \"Nueva compra\" (filtro, orden por stock, 20 tarjetas): mediana " << mNueva
        << " ms\n"
        << "tecla en la búsqueda de \"Nueva orden\" (hasta 8 filas): mediana " << mOrden << " ms\n"
        << "solo el recorrido de búsqueda sobre los mismos textos: mediana " << mDesnudo
        << " ms (" << coincidencias << " coincidencias)\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotar(QStringLiteral("compras: tecla a primera página de \"Nueva compra\""),
                      percentil95(nueva), 8, QStringLiteral("ms p95"));
    veredictos.anotar(QStringLiteral("compras: tecla en la búsqueda de \"Nueva orden\""),
                      percentil95(orden), 8, QStringLiteral("ms p95"));
    return veredictos.codigo();
}
