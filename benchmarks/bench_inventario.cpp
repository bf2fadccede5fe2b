// The inventory's cost per keystroke with 20,000 products. The adjustment dialog searches at
// every key with no pause: its worst key is a query that matches nothing (the whole catalog is
// scanned), shown beside a bare loop of the same match over the same texts. And the
// stock search tab, from a settled query to its first page of cards, beside its floor (the bare
// loop over the tab's own texts and a repaint of the tab). Goals: half a frame (8 ms) a key of
// the dialog at the 95th percentile; a key of the tab within twice its floor's.
#include "catalogo_bench.h"
#include "core/services/inventario_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/textos_busqueda.h"
#include "core/widgets/campo_texto.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/dialogo_ajuste_inventario.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>

using namespace tvx;
using namespace tvx::bench;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    // Nothing of the user's is touched, and the loads fail at once: the lists are set directly.
    EscenaBench escena;
    escena.sinServidor();

    const int n = 20000;
    const QList<Producto> productos = catalogo(n);
    InventarioService servicioInventario;

    // The adjustment dialog.
    DialogoAjusteInventario dialogo(u"12"_s, &servicioInventario);
    dialogo.show();
    esperarMientras([&] { return dialogo.cargandoCatalogo(); }, 15000);
    QElapsedTimer reloj;
    reloj.start();
    dialogo.establecerCatalogo(productos);
    const double cargaDialogo = milisegundos(reloj);

    const QStringList sinCoincidencia{u"zq"_s, u"zqx"_s, u"zqxw"_s, u"balata zqxw"_s};
    QList<double> teclas;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : sinCoincidencia) {
            reloj.restart();
            dialogo.campoBusqueda()->establecerTexto(consulta); // redraws the results at once
            app.processEvents();
            teclas.append(milisegundos(reloj));
        }
    }
    QStringList textos;
    textos.reserve(n);
    for (const Producto &p : productos)
        textos.append(calcularTextoBusqueda({p.nombre, p.sku.value_or(QString()),
                                             p.codigoBarras.value_or(QString()),
                                             p.numeroParteOem.value_or(QString()),
                                             p.marca.value_or(QString()),
                                             p.categoria.value_or(QString())}));
    QList<double> desnudo;
    for (int ronda = 0; ronda < 5; ++ronda) {
        for (const QString &consulta : sinCoincidencia) {
            reloj.restart();
            coincidenciasDesnudas(textos, consulta);
            desnudo.append(milisegundos(reloj));
        }
    }
    dialogo.hide();

    // The stock search tab.
    BuscarProductosTab tab(u"12"_s);
    tab.resize(1280, 900);
    tab.show();
    esperarMientras([&] { return tab.cargando(); }, 15000);
    reloj.restart();
    tab.establecerProductos(productos);
    app.processEvents();
    const double cargaPestana = milisegundos(reloj);
    // The cards of the first page come over a few turns; the keystrokes go to a settled tab.
    hastaQuieta();
    const QStringList consultas{u"b"_s,         u"ba"_s,           u"balata"_s, u"balata d"_s,
                                u"balata del"_s, u"filtro bosch"_s, u"bujia ngk"_s, u"zz"_s};
    // The tab searches more of a product than the dialog (location, notes, fitments,
    // equivalences): its floor is the same match over its own texts.
    const QList<QString> textosPestana =
        textosBusquedaEnParalelo<Producto>(productos, &camposBusquedaCatalogo);
    const MedidaBusqueda medida =
        medirBusqueda(tab, consultas, [&textosPestana](const QString &consulta) {
            coincidenciasDesnudas(textosPestana, consulta);
        });
    const QList<double> &pasos = medida.paso;

    const double tecla = mediana(teclas);
    const double base = mediana(desnudo);
    const double paso = mediana(pasos);
    QTextStream out(stdout);
    out << "productos: " << n << "\n"
        << "diálogo de ajuste: catálogo puesto (textos de búsqueda) " << cargaDialogo << " ms\n"
        << "diálogo de ajuste, tecla sin coincidencias: mediana " << tecla << " ms, peor "
        << *std::max_element(teclas.cbegin(), teclas.cend()) << " ms (meta < 8 ms)\n"
        << "la misma búsqueda sola sobre los mismos textos: mediana " << base
        << " ms\n"
        << "pestaña de búsqueda: lista puesta " << cargaPestana << " ms; consulta -> primera "
        << "página: mediana " << paso << " ms, peor "
        << *std::max_element(pasos.cbegin(), pasos.cend()) << " ms; su piso (la misma búsqueda "
        << "desnuda y un repintado): mediana " << mediana(medida.piso) << " ms\n"
        << "memoria residente: " << memoriaResidenteKb() << " KiB\n";
    out.flush();
    Veredictos veredictos;
    veredictos.anotar(u"inventario: tecla del diálogo de ajuste"_s, percentil95(teclas), 8,
                      u"ms p95"_s);
    veredictos.anotarTecla(u"inventario: tecla a primera página de existencias"_s, pasos,
                           medida.piso);
    return veredictos.codigo();
}
