// Opening a section with a click on the navigation rail, in the shell at 1280x900, with a store's
// lists answered on loopback: "Cotizaciones" with 5,000 quotes, 20,000 products and 20,000
// customers, "Clientes" with 20,000 customers, "Entregas" with 5,000 deliveries, "Usuarios" with
// 2,000 users, "Catálogo" and "Inventario" with 20,000 products. A 2 ms probe on the GUI thread
// notes its longest gap from the click until the page has loaded and a second more (its cards
// built and painted). Each section is opened from the dashboard ten times; under an X server
// (scripts/medir.sh) the clicks go through it. Goal: no pause of 50 ms or more in any opening.
#include "core/network/api_service.h"
#include "escena_bench.h"
#include "listas_bench.h"
#include "medidas_bench.h"
#include "pages/clientes/clientes_page.h"
#include "pages/cotizaciones/cotizaciones_page.h"
#include "pages/cotizaciones/editor_cotizacion.h"
#include "pages/entregas/entregas_page.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/inventario_page.h"
#include "pages/productos/productos_page.h"
#include "pages/usuarios/usuarios_page.h"
#include "servidor_falso.h"
#include "shell_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::test;
using namespace tvx::bench;

namespace {

constexpr int kProductos = 20000;
constexpr int kClientes = 20000;
constexpr int kCotizaciones = 5000;
constexpr int kEntregas = 5000;
constexpr int kUsuarios = 2000;
constexpr int kAperturas = 10;

Json clientes(int n)
{
    const char *nombres[] = {"Ana", "Beto", "Carmen", "José", "Lupita", "Taller", "Transportes"};
    const char *apellidos[] = {"Ruiz", "Solís", "Pérez", "Garza", "del Valle", "López"};
    Json lista = Json::array();
    for (int i = 0; i < n; ++i)
        lista.push_back(Json{{"id_cliente", "C" + std::to_string(i)},
                             {"nombre", std::string(nombres[i % 7]) + " " + apellidos[(i / 7) % 6] +
                                            " " + std::to_string(i)},
                             {"telefono", "33 " + std::to_string(10000000 + i * 37)},
                             {"email", "cliente" + std::to_string(i) + "@correo.mx"},
                             {"ciudad", "Guadalajara"}});
    return lista;
}

// Serialised once, before anything is measured.
Respuesta crudo(const Json &lista)
{
    return Respuesta::cruda(serializarJson(lista), "application/json");
}

// The probe of a section's open: fine-grained, and what the person sees is back within 20 s.
qint64 peorHueco(const std::function<void()> &clic, const std::function<bool()> &listo,
                 qint64 despues)
{
    return peorHuecoDelBucle(clic, listo, despues, {2, 30, 20000, true});
}

} // namespace

int main(int argc, char **argv)
{
    AppBench app(argc, argv);

    // The scene's stored sign-in: an administrator of company "12".
    EscenaDemo escena;
    // The lists are served from a thread of their own, as a real server does: writing megabytes
    // of answers is not the GUI thread's stall.
    QThread hiloServidor;
    hiloServidor.start();
    QObject enElHilo;
    enElHilo.moveToThread(&hiloServidor);
    ServidorFalso *servidor = nullptr;
    const Respuesta listaProductos = crudo(productosJson(kProductos));
    const Respuesta listaClientes = crudo(clientes(kClientes));
    const Respuesta listaCotizaciones = crudo(cotizacionesJson(kCotizaciones, 300));
    const Respuesta listaEntregas = crudo(entregasJson(kEntregas, false));
    const Respuesta listaUsuarios =
        crudo(usuariosJson(kUsuarios, [](int i) { return "Usuario Garza " + std::to_string(i); }));
    QMetaObject::invokeMethod(
        &enElHilo,
        [&] {
            servidor = new ServidorFalso;
            servidor->responder("GET", "/productos/12", listaProductos);
            servidor->responder("GET", "/clientes/12", listaClientes);
            servidor->responder("GET", "/niveles_precio/12", Respuesta::json(Json::array()));
            servidor->responder("GET", "/cotizaciones/12", listaCotizaciones);
            responderEntregas(*servidor, listaEntregas, 1250);
            servidor->responder("GET", "/usuarios/12", listaUsuarios);
            if (!servidor->iniciar())
                qFatal("the list server did not listen");
        },
        Qt::BlockingQueuedConnection);
    ApiService::establecerUrlBaseParaPruebas(servidor->url());

    QTextStream out(stdout);
    // Signed in as the scene's administrator, in a window the size of a store's screen.
    auto *shell = new AppShell(QStringLiteral("12"), QStringLiteral("Refaccionaria"),
                               QStringLiteral("America/Mexico_City"));
    shell->resize(1280, 900);
    shell->show();
    alFrente(shell);
    out << "clics " << (entradaPorServidor() ? "por el servidor X" : "enviados a los widgets")
        << ", plataforma " << QGuiApplication::platformName() << "\n";
    esperarMientras([shell] { return !shell->estadoLeido(); }, 10000);

    struct Caso
    {
        Seccion seccion;
        QString figura;
        std::function<bool(QWidget *)> cargada;
    };
    const QList<Caso> casos{
        {Seccion::cotizaciones, u"abrir \"Cotizaciones\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<CotizacionesPage *>(w);
             return p && !p->cargando() && !p->cargandoCotizaciones() &&
                    p->cotizaciones().size() == kCotizaciones && !p->tarjetas().isEmpty();
         }},
        {Seccion::clientes, u"abrir \"Clientes\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<ClientesPage *>(w);
             return p && !p->cargando() && p->clientes().size() == kClientes;
         }},
        {Seccion::entregas, u"abrir \"Entregas\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<EntregasPage *>(w);
             return p && !p->cargando() && p->entregas().size() == kEntregas;
         }},
        {Seccion::usuarios, u"abrir \"Usuarios\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<UsuariosPage *>(w);
             return p && !p->cargando() && p->usuarios().size() == kUsuarios;
         }},
        {Seccion::catalogo, u"abrir \"Catálogo\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<ProductosPage *>(w);
             return p && !p->cargando() && p->productos().size() == kProductos;
         }},
        {Seccion::inventario, u"abrir \"Inventario\": congelamiento"_s,
         [](QWidget *w) {
             auto *p = qobject_cast<InventarioPage *>(w);
             const BuscarProductosTab *b = p ? p->buscarProductos() : nullptr;
             return b && !b->cargando() && b->productos().size() == kProductos;
         }},
    };

    Veredictos veredictos;
    // A word as the first argument opens only the sections whose figure holds it.
    const QString solo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Caso &caso : casos) {
        if (!caso.figura.contains(solo, Qt::CaseInsensitive))
            continue;
        QList<double> huecos;
        bool medida = true;
        for (int ronda = 0; ronda < kAperturas && medida; ++ronda) {
            // From a dashboard that has settled, as a person comes back to it.
            clicEnSeccion(*shell, Seccion::dashboard);
            peorHueco([] {}, [] { return true; }, 1500);
            const qint64 hueco = peorHueco([&] { clicEnSeccion(*shell, caso.seccion); },
                                           [&] { return caso.cargada(paginaHecha(*shell)); }, 1000);
            medida = hueco >= 0;
            huecos.append(double(hueco));
        }
        if (!medida) {
            out << caso.figura << ": la página no terminó de cargar ("
                << shell->paginaActual()->metaObject()->className() << ")\n";
            veredictos.sinMedir(caso.figura);
            continue;
        }
        const auto conPausa =
            std::count_if(huecos.cbegin(), huecos.cend(), [](double ms) { return ms >= 50; });
        std::sort(huecos.begin(), huecos.end());
        out << caso.figura << ": mínimo " << huecos.first() << " ms, mediana " << mediana(huecos)
            << " ms, peor " << huecos.last() << " ms; con una pausa de 50 ms o más: " << conPausa
            << " de " << kAperturas << "\n";
        out.flush();
        veredictos.anotar(caso.figura, huecos.last(), 50, u"ms (peor de %1)"_s.arg(kAperturas));
    }
    delete shell;
    QMetaObject::invokeMethod(
        &enElHilo, [servidor] { delete servidor; }, Qt::BlockingQueuedConnection);
    hiloServidor.quit();
    hiloServidor.wait();
    return veredictos.codigo();
}
