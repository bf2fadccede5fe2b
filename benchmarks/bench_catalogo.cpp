// The catalog's cost per keystroke with 20,000 products that carry fitments: from a two-word
// query under a vehicle filter to the first page of 20 cards laid out, beside a bare loop of the
// text match over the same search texts and a repaint of the page (its floor in the same run).
// Also the time to build the filter panel's option lists and the resident memory once the list is
// loaded. Goal: a keystroke at the 95th percentile within twice its floor's.
#include "catalogo_bench.h"
#include "core/utils/busqueda.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/productos/filtros_producto.h"
#include "pages/productos/productos_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTextStream>

#include <algorithm>

using namespace tvx;
using namespace Qt::StringLiterals;
using tvx::bench::mediana;
using tvx::bench::hastaLaPantalla;
using tvx::bench::percentil95;

namespace {

QString memoriaResidente()
{
    QFile estado(u"/proc/self/status"_s);
    if (!estado.open(QIODevice::ReadOnly))
        return u"(no disponible)"_s;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return QString::fromLatin1(linea.mid(6).trimmed());
    return u"(no disponible)"_s;
}

} // namespace

int main(int argc, char **argv)
{
    bench::AppBench app(argc, argv);

    // Nothing of the user's is touched, and the page's own load fails at once.
    bench::EscenaBench escena;
    escena.sinServidor();

    ProductosPage pagina(u"12"_s, u"Refaccionaria"_s, true);
    pagina.resize(1280, 900);
    pagina.show();
    QElapsedTimer espera;
    espera.start();
    while (pagina.cargando() && espera.elapsed() < 15000)
        app.processEvents(QEventLoop::AllEvents, 20);

    const int n = 20000;
    QList<Producto> productos = bench::catalogo(n);
    QElapsedTimer reloj;
    reloj.start();
    pagina.establecerProductos(productos);
    app.processEvents();
    // The cards come over a few turns; all are on screen before anyone types.
    Q_UNUSED(pagina.tarjetasVisibles());
    const double carga = double(reloj.nsecsElapsed()) / 1e6;
    const QString memoria = memoriaResidente();

    QList<double> opciones;
    for (int i = 0; i < 5; ++i) {
        reloj.restart();
        const auto marcas = opcionesMarca(productos);
        const auto categorias = opcionesCategoria(productos);
        const auto autos = opcionesMarcaVehiculo(productos);
        const auto modelos = opcionesModeloVehiculo(productos, u"Nissan"_s);
        const auto anios = opcionesAnioVehiculo(productos, u"Nissan"_s, u"Versa"_s);
        opciones.append(double(reloj.nsecsElapsed()) / 1e6);
        Q_UNUSED(
            (marcas.size() + categorias.size() + autos.size() + modelos.size() + anios.size()));
    }

    FiltrosProducto vehiculo;
    vehiculo.marcaVehiculo = u"Nissan"_s;
    vehiculo.anioVehiculo = 2010;
    pagina.aplicarFiltros(vehiculo);
    bench::hastaQuieta();

    const QStringList consultas{u"b"_s,          u"ba"_s,           u"balata"_s,    u"balata d"_s,
                                u"balata del"_s, u"filtro bosch"_s, u"bujia ngk"_s, u"zz"_s};
    QStringList textos;
    textos.reserve(n);
    for (const Producto &p : productos)
        textos.append(calcularTextoBusqueda(camposBusquedaCatalogo(p)));
    int tarjetas = 0;
    int conTarjetas = 0;
    const bench::MedidaBusqueda medida = bench::medirBusqueda(
        pagina, consultas,
        [&textos](const QString &consulta) { bench::coincidenciasDesnudas(textos, consulta); },
        [&] {
            tarjetas = std::max(tarjetas, int(pagina.tarjetasVisibles().size()));
            conTarjetas += pagina.tarjetasVisibles().isEmpty() ? 0 : 1;
        });
    const QList<double> &pasos = medida.paso;
    const QList<double> &desnudo = medida.desnudo;

    const double paso = mediana(pasos);
    const double base = mediana(desnudo);
    QTextStream out(stdout);
    out << "productos: " << n << " (3 compatibilidades cada uno)\n"
        << "lista puesta en la página: " << carga << " ms; memoria residente: " << memoria << "\n"
        << "listas de opciones del panel: mediana " << mediana(opciones) << " ms\n"
        << "consulta con filtro de vehículo -> primera página de tarjetas: mediana " << paso
        << " ms, peor " << *std::max_element(pasos.cbegin(), pasos.cend()) << " ms\n"
        << "la misma búsqueda sola sobre los mismos textos: mediana " << base
        << " ms (proporción " << (base > 0 ? paso / base : 0) << ")\n"
        << "tarjetas como máximo en una página: " << tarjetas << "; consultas con tarjetas: "
        << conTarjetas << " de " << pasos.size() << "\n";
    out.flush();
    bench::Veredictos veredictos;
    veredictos.anotarTecla(u"catálogo: tecla a primera página"_s, pasos, medida.piso);
    return veredictos.codigo();
}
