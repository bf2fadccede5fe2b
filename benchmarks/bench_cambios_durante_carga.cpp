// A person who moves between sections while the catalog loads: signed in on the real window
// and past the dashboard (loaded in full), the click on "Ventas" and then twenty section switches
// among the sections that need the catalog (counter, catalog, inventory, dashboard, quotes,
// purchases), each as soon as the page is built, ending on the counter; then until its list is
// whole. Counts the catalog downloads the demo server answered from the click on, and the peak
// resident memory over the same stretch. Goals at 100,000 products: one download, peak under
// 300 MiB. Runs the demo server as a process; on a shared machine say the load, or pin it to
// one or two cores (taskset) as a slow store PC.
// Usage: bench_cambios_durante_carga [products [switches]]
#include "con_app.h"
#include "core/navigation/seccion.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/dashboard/cifras_dashboard.h"
#include "pages/ventas/ventas_page.h"
#include "ventana_demo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::bench;

namespace {

// Catalog answers in the demo server's request log ("<time> GET /productos/<id> 200 <ms> ms").
int descargasEnRegistro(const QString &registro)
{
    QFile archivo(registro);
    if (!archivo.open(QIODevice::ReadOnly))
        return -1;
    int descargas = 0;
    for (const QByteArray &linea : archivo.readAll().split('\n')) {
        const QList<QByteArray> partes = linea.split(' ');
        if (partes.size() > 2 && partes.at(1) == "GET" && partes.at(2).startsWith("/productos/") &&
            partes.at(2).count('/') == 2)
            ++descargas;
    }
    return descargas;
}

} // namespace

int main(int argc, char *argv[])
{
    AppBench app(argc, argv);
    QTextStream salida(stdout);
#ifndef TOVARAL_SERVIDOR_DEMO
    salida << "bench_cambios_durante_carga: configure with TOVARAL_BUILD_TESTS=ON to build the "
              "demo server\n";
    return 0;
#else
    const int productos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int kCambios = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20;

    VentanaDemo demo;
    if (const QString falla = demo.iniciar(productos); !falla.isEmpty()) {
        salida << falla << "\n";
        return 1;
    }
    test::ConApp &ventana = demo.ventana();
    const QString datosDemo = demo.carpetaDemo();
    const QString registro = QDir(datosDemo).filePath(u"solicitudes.log"_s);

    ventana.abrir(QSize(1280, 900));
    LoginPage *login = esperarAcceso();
    if (!login) {
        salida << "the sign-in page did not appear\n";
        return 1;
    }
    entrarComoAdministrador(login);
    const auto tablero = &tableroEnPantalla;
    esperarMientras([&] { return !tablero() || tablero()->cargando(); }, 300000);
    if (!tablero() || tablero()->cifras().productosTotal < productos) {
        salida << "the dashboard did not load its figures\n";
        return 1;
    }
    AppShell *shell = vistaComo<AppShell>();

    const int descargasAntes = descargasEnRegistro(registro);
    bench::reiniciarPico();
    const qint64 memoriaAntes = memoriaResidenteKb();
    QElapsedTimer reloj;
    reloj.start();
    const QList<Seccion> recorrido{Seccion::catalogo,     Seccion::inventario, Seccion::dashboard,
                                   Seccion::cotizaciones, Seccion::compras,    Seccion::ventas};
    shell->seleccionarSeccion(Seccion::ventas);
    shell->paginaActual();
    for (int i = 0; i < kCambios; ++i) {
        // The last one lands on the counter.
        const Seccion seccion =
            i == kCambios - 1 ? Seccion::ventas : recorrido.at(i % recorrido.size());
        shell->seleccionarSeccion(seccion);
        shell->paginaActual();
        esperarMientras([] { return false; }, 0); // the page left behind goes
    }
    const double msCambios = milisegundos(reloj);
    auto completo = [&] {
        auto *mostrador = qobject_cast<VentasPage *>(shell->paginaActual());
        return mostrador && mostrador->cantidadProductos() == productos &&
               !mostrador->cargasEnCurso();
    };
    const bool cargandoTrasCambios = !completo();
    esperarMientras([&] { return !completo(); }, 300000);
    const double msTotal = milisegundos(reloj);
    // The answers the server had started to send when a load was let go of are logged too.
    esperarMientras([] { return true; }, 1000);
    const int descargas = descargasEnRegistro(registro) - descargasAntes;
    const qint64 pico = bench::memoriaPicoKb();

    const double mib = 1024.0;
    salida << "productos: " << productos << ", " << kCambios << " cambios de sección en "
           << msCambios << " ms"
           << (cargandoTrasCambios ? " (el catálogo seguía cargando)"
                                   : " (el catálogo ya había cargado: la prueba no dice nada)")
           << ", mostrador completo a los " << msTotal << " ms"
           << (completo() ? "" : " (no terminó)") << "\n"
           << "  memoria residente antes del clic: " << memoriaAntes / mib << " MiB\n";
    salida.flush();
    Veredictos veredictos;
    if (completo() && cargandoTrasCambios) {
        veredictos.anotar(u"cambios durante la carga: descargas del catálogo"_s, descargas, 2,
                          u"descargas"_s);
        veredictos.anotar(u"cambios durante la carga: pico de memoria"_s, pico / mib, 300,
                          u"MiB"_s);
    } else {
        veredictos.sinMedir(u"cambios durante la carga: descargas del catálogo"_s);
        veredictos.sinMedir(u"cambios durante la carga: pico de memoria"_s);
    }
    demo.terminar();
    return veredictos.codigo();
#endif
}
