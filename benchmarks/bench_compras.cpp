// The purchases page with 20,000 products: a keystroke in "Nueva compra" (filter, sort by stock
// and the first page of 20 cards on screen) and in the new-order search (at most 8 rows), beside
// its floor in the same run: a bare search loop over the same search texts and a repaint of what
// shows the list. Goal: a keystroke at the 95th percentile within twice its floor's, in both.
#include "core/models/producto.h"
#include "core/utils/busqueda.h"
#include "core/utils/json.h"
#include "escena_bench.h"
#include "listas_bench.h"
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

// Typing `consultas` in turn into `campo` (the field searches at every key), each up to the changed
// list on screen; after each, its floor: the bare loop over `textos` and a repaint of `vista`.
struct Teclas
{
    QList<double> pasos;
    QList<double> pisos;
};

Teclas teclear(QLineEdit *campo, QWidget &vista, const QList<QString> &textos,
               const QStringList &consultas)
{
    Teclas teclas;
    QElapsedTimer reloj;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : consultas) {
            reloj.restart();
            campo->setText(consulta);
            hastaLaPantalla();
            teclas.pasos.append(milisegundos(reloj));
            reloj.restart();
            coincidenciasDesnudas(textos, consulta);
            teclas.pisos.append(milisegundos(reloj) + msRepintado(vista));
        }
    }
    return teclas;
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

    QList<QString> textos;
    textos.reserve(n);
    for (const Producto &p : lista)
        textos.append(calcularTextoBusqueda(camposBusquedaMostrador(p)));

    NuevaCompraTab tab;
    tab.resize(1280, 800);
    tab.show();
    tab.establecerDatos(catalogo, {});
    app.processEvents();
    const Teclas nueva = teclear(tab.busqueda(), tab, textos, consultas);
    const double mNueva = mediana(nueva.pasos);

    auto *dialogo = new DialogoNuevaOrden(QStringLiteral("12"), nullptr, catalogo, {});
    dialogo->show();
    app.processEvents();
    const Teclas orden = teclear(dialogo->busqueda(), *dialogo, textos, consultas);
    const double mOrden = mediana(orden.pasos);
    delete dialogo;

    QTextStream out(stdout);
    out << "productos: " << n << " (textos de búsqueda armados en " << indexado << " ms)\n"
        << "tecla en \"Nueva compra\" (filtro, orden por stock, 20 tarjetas): mediana " << mNueva
        << " ms\n"
        << "tecla en la búsqueda de \"Nueva orden\" (hasta 8 filas): mediana " << mOrden << " ms\n"
        << "su piso (el recorrido de búsqueda sobre los mismos textos y un repintado): mediana "
        << mediana(nueva.pisos) << " y " << mediana(orden.pisos) << " ms\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotarTecla(QStringLiteral("compras: tecla a primera página de \"Nueva compra\""),
                           nueva.pasos, nueva.pisos);
    veredictos.anotarTecla(QStringLiteral("compras: tecla en la búsqueda de \"Nueva orden\""),
                           orden.pasos, orden.pisos);
    return veredictos.codigo();
}
