// The counter opening a large catalog from the demo server, the way a store reaches it: sign-in
// on the real window, the dashboard it lands on (loaded in full), then the click on "Ventas" to the
// first product cards and to the whole catalog searchable. A 5 ms watchdog notes every gap of the
// event loop: the freeze on the click and the longest one during the load. Then ten section
// switches that each load the catalog again (counter, dashboard, catalog). Also the peak resident
// memory from sign-in on, the memory once settled and the catalog cache file against the answer's
// size. Runs the demo server as a process. Goals at 100,000 products: first cards within 0.5 s of
// the click and within 3 times the bare minimum, the whole catalog searchable within 1.5 s, no
// freeze of 50 ms or more, peak under 300 MiB (the ten switches included), settled under 200 MiB,
// a cache file at most 1.1 times the answer, and the whole catalog searchable within 3 times the
// bare minimum. The bare minimum beside it: the same answer fetched from the local socket with
// libcurl, as the app fetches it, and parsed with simdjson on demand, reading the fields a card
// and the search need of every product, without the app.
// Usage: bench_carga_mostrador [products] [runs]. With more than one run (or BENCH_RONDAS set)
// the whole scene is run that many times, each in a process of its own, and only the stalls are
// judged: each run's click freeze and longest switch gap, and the worst of all runs.
#include "con_app.h"
#include "core/models/producto.h"
#include "core/navigation/seccion.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/widgets/campo_texto.h"
#include "escena_bench.h"
#include "medidas_bench.h"
#include "pages/auth/login_page.h"
#include "pages/dashboard/cifras_dashboard.h"
#include "pages/dashboard/dashboard_page.h"
#include "pages/productos/productos_page.h"
#include "pages/ventas/selector_productos.h"
#include "pages/ventas/ventas_page.h"
#include "shell_bench.h"
#include "ventana_demo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <simdjson.h>

using namespace Qt::StringLiterals;
using namespace tvx;
using namespace tvx::bench;

namespace {

QByteArray pedir(QNetworkAccessManager &red, const QUrl &url, const QByteArray &cuerpo = {},
                 const QString &token = {})
{
    QNetworkRequest peticion(url);
    peticion.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        peticion.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QNetworkReply *respuesta = cuerpo.isEmpty() ? red.get(peticion) : red.post(peticion, cuerpo);
    // A request that never finished answers nothing, so the run stops where it reads the answer.
    const bool termino = QTest::qWaitFor([respuesta] { return respuesta->isFinished(); }, 600000);
    if (!termino)
        respuesta->abort();
    const QByteArray leido = termino ? respuesta->readAll() : QByteArray();
    respuesta->deleteLater();
    return leido;
}

// The answer of a GET, fetched with libcurl as the app does; empty when it failed.
QByteArray pedirConCurl(const QString &url, const QString &token)
{
    QByteArray cuerpo;
    CURL *curl = curl_easy_init();
    if (!curl)
        return cuerpo;
    const QByteArray direccion = url.toUtf8();
    const QByteArray autorizacion = "Authorization: Bearer " + token.toUtf8();
    curl_slist *cabeceras = curl_slist_append(nullptr, autorizacion.constData());
    curl_easy_setopt(curl, CURLOPT_URL, direccion.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, cabeceras);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &cuerpo);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char *datos, size_t tamano, size_t cuantos, void *destino) -> size_t {
            static_cast<QByteArray *>(destino)->append(datos, qsizetype(tamano * cuantos));
            return tamano * cuantos;
        });
    long estado = 0;
    const bool bien = curl_easy_perform(curl) == CURLE_OK &&
                      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado) == CURLE_OK &&
                      estado == 200;
    curl_slist_free_all(cabeceras);
    curl_easy_cleanup(curl);
    return bien ? cuerpo : QByteArray();
}

// What a card shows of a product and what the counter searches it by, read by the fastest
// parser: the floor of any decoding.
struct ProductoMinimo
{
    std::string id, nombre, sku, codigo, oem, marca, categoria;
    double precio = 0;
    long long stock = 0;
};

std::string textoOpcional(simdjson::ondemand::value valor)
{
    return valor.is_null() ? std::string() : std::string(std::string_view(valor.get_string()));
}

// The products of the answer, or -1 when it could not be read.
qsizetype leerMinimo(const QByteArray &respuesta)
{
    std::vector<ProductoMinimo> productos;
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string texto(respuesta.constData(), size_t(respuesta.size()));
        simdjson::ondemand::document documento = parser.iterate(texto);
        for (simdjson::ondemand::object objeto : documento.get_array()) {
            ProductoMinimo p;
            for (simdjson::ondemand::field campo : objeto) {
                const std::string_view clave = campo.unescaped_key();
                simdjson::ondemand::value valor = campo.value();
                if (clave == "id_producto")
                    p.id = std::string(std::string_view(valor.get_string()));
                else if (clave == "nombre")
                    p.nombre = std::string(std::string_view(valor.get_string()));
                else if (clave == "sku")
                    p.sku = textoOpcional(valor);
                else if (clave == "codigo_barras")
                    p.codigo = textoOpcional(valor);
                else if (clave == "numero_parte_oem")
                    p.oem = textoOpcional(valor);
                else if (clave == "marca")
                    p.marca = textoOpcional(valor);
                else if (clave == "categoria")
                    p.categoria = textoOpcional(valor);
                else if (clave == "precio_venta")
                    p.precio = valor.type() == simdjson::ondemand::json_type::string
                                   ? std::stod(std::string(std::string_view(valor.get_string())))
                                   : double(valor.get_double());
                else if (clave == "stock_actual")
                    p.stock = valor.type() == simdjson::ondemand::json_type::string
                                  ? std::stoll(std::string(std::string_view(valor.get_string())))
                                  : int64_t(valor.get_int64());
            }
            productos.push_back(std::move(p));
        }
    } catch (const std::exception &) {
        return -1;
    }
    return qsizetype(productos.size());
}

// A figure of a run's "medida" lines, -1 when the run did not state it.
double figuraDeCorrida(const QString &impreso, const QString &figura)
{
    for (const QString &linea : impreso.split(u'\n')) {
        const QStringList partes = linea.split(u'\t');
        if (partes.size() >= 3 && partes.at(0) == u"medida"_s && partes.at(1) == figura) {
            bool bien = false;
            const double valor = partes.at(2).section(u' ', 0, 0).toDouble(&bien);
            return bien ? valor : -1;
        }
    }
    return -1;
}

// `rondas` runs of the whole scene, one process each so that none inherits another's cache or
// heap: each run's click freeze and longest switch gap, then the worst of them all judged.
int correrRondas(int productos, int rondas)
{
    QTextStream salida(stdout);
    const QString clic = u"mostrador: congelamiento en el clic"_s;
    const QString carga = u"mostrador: hueco más largo"_s;
    const QString cambios = u"mostrador: hueco más largo en diez cambios de sección"_s;
    double peorClic = -1, peorCarga = -1, peorCambio = -1;
    int conPausa = 0;
    bool todas = true;
    for (int ronda = 1; ronda <= rondas; ++ronda) {
        QProcess corrida;
        corrida.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.remove(u"BENCH_RONDAS"_s);
        corrida.setProcessEnvironment(entorno);
        corrida.start(QCoreApplication::applicationFilePath(),
                      {QString::number(productos), u"1"_s});
        corrida.waitForFinished(-1);
        const QString impreso = QString::fromUtf8(corrida.readAllStandardOutput());
        const double c = figuraDeCorrida(impreso, clic);
        const double h = figuraDeCorrida(impreso, carga);
        const double s = figuraDeCorrida(impreso, cambios);
        salida << "corrida " << ronda << ": congelamiento en el clic " << c
               << " ms, hueco más largo de la carga " << h << " ms, hueco más largo en los cambios "
               << s << " ms\n";
        salida.flush();
        if (c < 0 || h < 0 || s < 0) {
            todas = false;
            salida << impreso;
            continue;
        }
        peorClic = std::max(peorClic, c);
        peorCarga = std::max(peorCarga, h);
        peorCambio = std::max(peorCambio, s);
        conPausa += std::max({c, h, s}) >= 50 ? 1 : 0;
    }
    salida << "corridas con una pausa de 50 ms o más: " << conPausa << " de " << rondas << "\n";
    salida.flush();
    Veredictos veredictos;
    if (!todas) {
        veredictos.sinMedir(u"mostrador: corridas completas"_s);
        return veredictos.codigo();
    }
    const QString unidad = u"ms (peor de %1)"_s.arg(rondas);
    veredictos.anotar(clic, peorClic, 50, unidad);
    veredictos.anotar(carga, peorCarga, 50, unidad);
    veredictos.anotar(cambios, peorCambio, 50, unidad);
    return veredictos.codigo();
}

} // namespace

int main(int argc, char *argv[])
{
    AppBench app(argc, argv);
    QTextStream salida(stdout);
#ifndef TOVARAL_SERVIDOR_DEMO
    salida << "bench_carga_mostrador: configure with TOVARAL_BUILD_TESTS=ON to build the demo "
              "server\n";
    return 0;
#else
    const int productos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    const int rondas = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt()
                                : qEnvironmentVariableIntValue("BENCH_RONDAS");
    if (rondas > 1)
        return correrRondas(productos, rondas);

    VentanaDemo demo;
    if (const QString falla = demo.iniciar(productos); !falla.isEmpty()) {
        salida << falla << "\n";
        return 1;
    }
    test::ConApp &ventana = demo.ventana();
    const QString base = demo.base();
    const QString email = kCorreoDemo;
    const QString password = kClaveDemo;

    Veredictos veredictos;
    const qint64 memoriaAntes = bench::memoriaResidenteKb();
    ventana.abrir(QSize(1280, 900));
    LoginPage *login = esperarAcceso();
    if (!login) {
        salida << "the sign-in page did not appear\n";
        return 1;
    }
    bench::reiniciarPico();
    entrarComoAdministrador(login);

    // The dashboard the sign-in lands on, loaded in full: a person passes it first.
    QElapsedTimer relojTablero;
    relojTablero.start();
    const auto tablero = &tableroEnPantalla;
    esperarMientras(
        [&] {
            return !tablero() || tablero()->cargando() ||
                   tablero()->cifras().productosTotal < productos;
        },
        300000);
    if (!tablero() || tablero()->cifras().productosTotal < productos) {
        salida << "the dashboard did not load its figures\n";
        return 1;
    }
    const double msTablero = milisegundos(relojTablero);
    // Its extras (summary, alerts, first steps) finish too.
    esperarMientras([&] { return tablero() && tablero()->cargando(); }, 60000);
    AppShell *shell = vistaComo<AppShell>();

    // A 5 ms watchdog: a late turn is time the interface could not answer. It keeps watching
    // for a second after the first page, which is when the page is first painted and the freed
    // memory is given back.
    constexpr qint64 kVigiliaTrasPrimeraPagina = 1000;
    constexpr qint64 kHuecoNotable = 50;
    QElapsedTimer reloj;
    QElapsedTimer desdeUltimo;
    qint64 peorHueco = 0;
    qint64 huecoDelClic = -1;
    qint64 primeraPagina = -1;
    qint64 primerasTarjetas = -1;
    QList<QPair<qint64, qint64>> huecos; // (ms from the click when it ended, length)
    QEventLoop bucle;
    auto mostrador = [shell] { return qobject_cast<VentasPage *>(paginaHecha(*shell)); };
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const qint64 hueco = desdeUltimo.restart();
        if (huecoDelClic < 0)
            huecoDelClic = reloj.elapsed();
        peorHueco = std::max(peorHueco, hueco);
        if (hueco >= kHuecoNotable)
            huecos.append({reloj.elapsed(), hueco});
        VentasPage *pagina = mostrador();
        // The cards on screen: asking for all of them would build those still owed here.
        const SelectorProductos *selector =
            pagina ? pagina->findChild<SelectorProductos *>() : nullptr;
        const bool conTarjetas = selector && !selector->tarjetasHechas().isEmpty();
        if (primerasTarjetas < 0 && conTarjetas)
            primerasTarjetas = reloj.elapsed();
        if (primeraPagina < 0 && conTarjetas && pagina->cantidadProductos() == productos &&
            !pagina->cargasEnCurso()) {
            primeraPagina = reloj.elapsed();
        }
        if (primeraPagina >= 0 && reloj.elapsed() >= primeraPagina + kVigiliaTrasPrimeraPagina)
            bucle.quit();
    });
    QTimer::singleShot(120000, &bucle, &QEventLoop::quit);
    reloj.start();
    desdeUltimo.start();
    vigia.start();
    // What a click on "Ventas" in the navigation rail runs.
    shell->seleccionarSeccion(Seccion::ventas);
    bucle.exec();
    vigia.stop();
    const qint64 memoriaCargada = memoriaResidenteKb();
    const qint64 pico = bench::memoriaPicoKb();

    // Ten section switches, each page loaded in full before the next click: the counter and
    // the catalog load the whole catalog each time.
    const QList<Seccion> recorrido{Seccion::dashboard, Seccion::ventas,    Seccion::catalogo,
                                   Seccion::ventas,    Seccion::dashboard, Seccion::ventas,
                                   Seccion::catalogo,  Seccion::ventas,    Seccion::dashboard,
                                   Seccion::ventas};
    bool recorridoCompleto = true;
    // The same watchdog on each switch: its longest gap, from the click to the page loaded.
    QList<qint64> huecosPorCambio;
    qint64 peorDelCambio = 0;
    QTimer vigiaCambios;
    vigiaCambios.setInterval(5);
    QObject::connect(&vigiaCambios, &QTimer::timeout,
                     [&] { peorDelCambio = std::max(peorDelCambio, desdeUltimo.restart()); });
    QElapsedTimer relojRecorrido;
    relojRecorrido.start();
    for (const Seccion seccion : recorrido) {
        peorDelCambio = 0;
        desdeUltimo.restart();
        vigiaCambios.start();
        shell->seleccionarSeccion(seccion);
        auto cargada = [&] {
            QWidget *actual = paginaHecha(*shell);
            if (auto *v = qobject_cast<VentasPage *>(actual))
                return v->cantidadProductos() == productos && !v->cargasEnCurso();
            if (auto *c = qobject_cast<ProductosPage *>(actual))
                return c->productos().size() == productos && !c->cargando();
            if (auto *d = qobject_cast<DashboardPage *>(actual))
                return !d->cargando() && d->cifras().productosTotal >= productos;
            return false;
        };
        esperarMientras([&] { return !cargada(); }, 120000);
        vigiaCambios.stop();
        peorDelCambio = std::max(peorDelCambio, desdeUltimo.elapsed());
        huecosPorCambio.append(peorDelCambio);
        recorridoCompleto = recorridoCompleto && cargada();
    }
    const double msRecorrido = milisegundos(relojRecorrido);
    esperarMientras([] { return true; }, 500);
    const qint64 picoRecorrido = bench::memoriaPicoKb();
    const qint64 memoriaTrasRecorrido = memoriaResidenteKb();
    const qint64 archivo =
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja())).size() +
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja()) + u"-wal"_s).size();

    // The bare minimum, after the app so that its memory is not counted there: the same answer
    // fetched and read in runs on the pool, without the app, with a sign-in of its own.
    QNetworkAccessManager red;
    const Json sesion =
        parsearJson(pedir(red, QUrl(base + u"/auth/login"_s),
                          QByteArray::fromStdString(
                              Json{{"email", aStd(email)}, {"password", aStd(password)}}.dump())));
    const QString token = deStd(sesion.at("access_token").get<std::string>());
    const QString empresa = deStd(sesion.at("usuario").at("id_empresa").get<std::string>());
    QElapsedTimer relojMinimo;
    relojMinimo.start();
    QByteArray respuesta = pedirConCurl(base + u"/productos/"_s + empresa, token);
    const qint64 bytesRespuesta = respuesta.size();
    const double msPedir = milisegundos(relojMinimo);
    const qsizetype leidos = leerMinimo(respuesta);
    const double minimo = milisegundos(relojMinimo);
    respuesta = QByteArray();

    const double mib = 1024.0;
    salida << "productos: " << productos << " (" << leidos
           << " leídos aparte), respuesta: " << bytesRespuesta / (1024 * 1024) << " MiB\n"
           << "  tablero tras el inicio de sesión: " << msTablero << " ms\n"
           << "  mínimo desnudo (pedir con libcurl " << msPedir
           << " ms y leer con simdjson on demand): " << minimo << " ms\n"
           << "  diez cambios de sección: " << msRecorrido << " ms"
           << (recorridoCompleto ? "" : " (alguna página no terminó de cargar)")
           << ", memoria después " << memoriaTrasRecorrido / 1024.0 << " MiB\n";
    for (const auto &[fin, largo] : std::as_const(huecos))
        salida << "    hueco de " << largo << " ms, terminó a los " << fin << " ms del clic\n";
    salida << "    hueco más largo de cada cambio (ms):";
    for (const qint64 hueco : std::as_const(huecosPorCambio))
        salida << " " << hueco;
    salida << "\n";
    salida << "  memoria residente: antes " << memoriaAntes / mib << " MiB\n";
    salida.flush();
    veredictos.referencia(u"mínimo desnudo: pedir y leer la respuesta"_s, minimo, u"ms"_s);
    if (primerasTarjetas >= 0) {
        veredictos.anotar(u"mostrador: clic a primeras tarjetas"_s, double(primerasTarjetas), 500,
                          u"ms"_s);
        veredictos.anotar(u"mostrador: primeras tarjetas / mínimo desnudo"_s,
                          double(primerasTarjetas) / std::max(1.0, minimo), 3, u"veces"_s);
    } else {
        veredictos.sinMedir(u"mostrador: clic a primeras tarjetas"_s);
    }
    if (primeraPagina >= 0) {
        veredictos.anotar(u"mostrador: clic a catálogo completo buscable"_s, double(primeraPagina),
                          1500, u"ms"_s);
        veredictos.anotar(u"mostrador: catálogo completo buscable / mínimo desnudo"_s,
                          double(primeraPagina) / std::max(1.0, minimo), 3, u"veces"_s);
    } else {
        veredictos.sinMedir(u"mostrador: clic a catálogo completo buscable"_s);
    }
    veredictos.anotar(u"mostrador: congelamiento en el clic"_s, double(huecoDelClic), 50, u"ms"_s);
    veredictos.anotar(u"mostrador: hueco más largo"_s, double(peorHueco), 50, u"ms"_s);
    if (!huecosPorCambio.isEmpty())
        veredictos.anotar(
            u"mostrador: hueco más largo en diez cambios de sección"_s,
            double(*std::max_element(huecosPorCambio.cbegin(), huecosPorCambio.cend())), 50,
            u"ms"_s);
    veredictos.anotar(u"mostrador: pico desde el inicio de sesión"_s, pico / mib, 300, u"MiB"_s);
    veredictos.anotar(u"mostrador: memoria asentada"_s, memoriaCargada / mib, 200, u"MiB"_s);
    if (recorridoCompleto)
        veredictos.anotar(u"mostrador: pico tras diez cambios de sección"_s, picoRecorrido / mib,
                          300, u"MiB"_s);
    else
        veredictos.sinMedir(u"mostrador: pico tras diez cambios de sección"_s);
    veredictos.anotar(u"mostrador: caché / respuesta"_s,
                      double(archivo) / double(std::max<qint64>(1, bytesRespuesta)), 1.1,
                      u"veces"_s);
    demo.terminar();
    return veredictos.codigo();
#endif
}
