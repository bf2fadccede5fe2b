// The counter opening a large catalog from the demo server, the way a store reaches it: sign-in
// on the real window, the dashboard it lands on (loaded in full), then a click on "Ventas" in the
// navigation rail and, as soon as the first product cards show, the last product's SKU typed into
// the counter's search field, timed until that product's card is drawn. Under an X server
// (scripts/medir.sh starts an Xvfb) the click and the keys go through it, as a person's do. A
// 5 ms watchdog notes every gap of the event loop: the freeze on the click (until the new page is
// up) and the longest one during the load. Then ten section switches by clicks on the rail that
// each load the catalog again (counter, dashboard, catalog). Also the peak resident memory from
// sign-in on, the memory once settled and the catalog cache file against the answer's size.
// The floor beside it, in the same run before the app starts: the same answer, captured, written
// by a plain loopback server of this program's own (a socket writing one buffer) and fetched with
// libcurl as the app fetches it, then read with simdjson on demand, the fields a card and the
// search need of every product; the best of three. Goals at 100,000 products: first cards within
// 0.5 s of the click and within 3 times the floor, the typed product's card within 3 times the
// floor, no freeze of 50 ms or more, peak under 300 MiB (the ten switches included), settled under
// 200 MiB, a cache file at most 1.1 times the answer. Usage: bench_carga_mostrador [products]
// [runs]. With more than one run (or BENCH_RONDAS set) the whole scene is run that many times, each
// in a process of its own, and only the stalls are judged: each run's click freeze, longest load
// gap and longest switch gap, and the worst of all.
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
#include "pages/ventas/product_card.h"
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
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// The answer of a GET, fetched with libcurl as the app does; empty when it failed. `reserva`:
// the size expected, so that the floor does not grow its buffer as it reads.
QByteArray pedirConCurl(const QString &url, const QString &token, qsizetype reserva = 0)
{
    QByteArray cuerpo;
    cuerpo.reserve(reserva);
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
// The answer is read where it was received, which has room for the parser's padding; the parser
// is reused from one run to the next, as a tight reader keeps its buffers.
qsizetype leerMinimo(simdjson::ondemand::parser &parser, const QByteArray &respuesta)
{
    std::vector<ProductoMinimo> productos;
    try {
        const simdjson::padded_string_view texto(respuesta.constData(), size_t(respuesta.size()),
                                                 size_t(respuesta.capacity()));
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

// A server that only writes one answer built beforehand, on loopback, from a thread of its own:
// what any HTTP server costs at the least. Each connection gets the whole answer and is closed.
class ServidorLlano
{
public:
    explicit ServidorLlano(const QByteArray &cuerpo)
    {
        _escrito = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + cuerpo;
        _escucha = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in direccion{};
        direccion.sin_family = AF_INET;
        direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof direccion;
        if (_escucha < 0 ||
            ::bind(_escucha, reinterpret_cast<sockaddr *>(&direccion), largo) != 0 ||
            ::listen(_escucha, 4) != 0 ||
            ::getsockname(_escucha, reinterpret_cast<sockaddr *>(&direccion), &largo) != 0)
            return;
        _puerto = ntohs(direccion.sin_port);
        _hilo = std::thread([this] { atender(); });
    }
    ~ServidorLlano()
    {
        _fin = true;
        if (_escucha >= 0) {
            ::shutdown(_escucha, SHUT_RDWR); // wakes the accept
            ::close(_escucha);
        }
        if (_hilo.joinable())
            _hilo.join();
    }
    ServidorLlano(const ServidorLlano &) = delete;
    ServidorLlano &operator=(const ServidorLlano &) = delete;

    QString url() const
    {
        return _puerto ? u"http://127.0.0.1:%1/productos"_s.arg(_puerto) : QString();
    }

private:
    void atender()
    {
        while (!_fin) {
            const int conexion = ::accept(_escucha, nullptr, nullptr);
            if (conexion < 0)
                return;
            // The request is read to its blank line, and not looked at.
            QByteArray peticion;
            char trozo[4096];
            while (!peticion.contains("\r\n\r\n") && peticion.size() < 65536) {
                const ssize_t leido = ::recv(conexion, trozo, sizeof trozo, 0);
                if (leido <= 0)
                    break;
                peticion.append(trozo, qsizetype(leido));
            }
            for (qsizetype enviado = 0; enviado < _escrito.size();) {
                const ssize_t escrito = ::send(conexion, _escrito.constData() + enviado,
                                               size_t(_escrito.size() - enviado), MSG_NOSIGNAL);
                if (escrito <= 0)
                    break;
                enviado += escrito;
            }
            ::close(conexion);
        }
    }

    QByteArray _escrito;
    int _escucha = -1;
    quint16 _puerto = 0;
    std::atomic<bool> _fin = false;
    std::thread _hilo;
};

// The SKU of the answer's last product, empty when it has none or could not be read.
QString ultimoSku(const QByteArray &respuesta)
{
    std::string sku;
    try {
        simdjson::ondemand::parser parser;
        const simdjson::padded_string texto(respuesta.constData(), size_t(respuesta.size()));
        simdjson::ondemand::document documento = parser.iterate(texto);
        for (simdjson::ondemand::object objeto : documento.get_array()) {
            sku.clear();
            for (simdjson::ondemand::field campo : objeto)
                if (campo.unescaped_key().value() == "sku")
                    sku = textoOpcional(campo.value());
        }
    } catch (const std::exception &) {
        return {};
    }
    return QString::fromStdString(sku);
}

// Notes when a product card showing `sku` is first painted: what the cashier waits to see.
class VigiaTarjeta : public QObject
{
public:
    VigiaTarjeta(QString sku, const QElapsedTimer &reloj) : _sku(std::move(sku)), _reloj(reloj)
    {
        qApp->installEventFilter(this);
    }
    ~VigiaTarjeta() override { qApp->removeEventFilter(this); }
    qint64 momento() const { return _momento; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (_momento < 0 && evento->type() == QEvent::Paint)
            if (const auto *tarjeta = qobject_cast<ProductCard *>(objeto);
                tarjeta && tarjeta->producto().sku == _sku)
                _momento = _reloj.elapsed();
        return false;
    }

private:
    QString _sku;
    const QElapsedTimer &_reloj;
    qint64 _momento = -1;
};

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

    // A sign-in of the benchmark's own, for the SKU it types and the floor's captured answer.
    QNetworkAccessManager red;
    const Json sesion = parsearJson(
        pedir(red, QUrl(base + u"/auth/login"_s),
              QByteArray::fromStdString(
                  Json{{"email", aStd(kCorreoDemo)}, {"password", aStd(kClaveDemo)}}.dump())));
    const QString token = deStd(sesion.at("access_token").get<std::string>());
    const QString empresa = deStd(sesion.at("usuario").at("id_empresa").get<std::string>());
    const QString rutaProductos = base + u"/productos/"_s + empresa;
    // The answer captured, and the floor measured on it, before the app starts: none of it
    // counts in the app's memory, and nothing of the app runs beside the floor.
    QElapsedTimer relojDemo;
    relojDemo.start();
    QByteArray capturada = pedirConCurl(rutaProductos, token);
    const double msDemo = milisegundos(relojDemo);
    const qint64 bytesRespuesta = capturada.size();
    const QString sku = ultimoSku(capturada);
    if (sku.isEmpty()) {
        salida << "the demo server's catalog has no SKU on its last product\n";
        return 1;
    }
    double minimo = -1, msPedir = -1;
    qsizetype leidos = -1;
    {
        const ServidorLlano llano(capturada);
        capturada = QByteArray();
        simdjson::ondemand::parser lector;
        for (int vez = 0; vez < 3 && !llano.url().isEmpty(); ++vez) {
            QElapsedTimer relojMinimo;
            relojMinimo.start();
            QByteArray respuesta = pedirConCurl(
                llano.url(), token, bytesRespuesta + qsizetype(simdjson::SIMDJSON_PADDING));
            const double pedido = milisegundos(relojMinimo);
            leidos = respuesta.size() == bytesRespuesta ? leerMinimo(lector, respuesta) : -1;
            const double total = milisegundos(relojMinimo);
            if (leidos == productos && (minimo < 0 || total < minimo)) {
                minimo = total;
                msPedir = pedido;
            }
        }
    }

    Veredictos veredictos;
    const qint64 memoriaAntes = bench::memoriaResidenteKb();
    TovaralApp &raiz = ventana.abrir(QSize(1280, 900));
    alFrente(&raiz);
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
    // for a second after the typed product's card is drawn and the catalog loaded, which is
    // when the page settles and the freed memory is given back.
    constexpr qint64 kVigiliaFinal = 1000;
    constexpr qint64 kHuecoNotable = 50;
    QElapsedTimer reloj;
    QElapsedTimer desdeUltimo;
    qint64 peorHueco = 0;
    qint64 huecoDelClic = -1;
    qint64 peorAntesDeLaPagina = 0;
    qint64 primerasTarjetas = -1;
    qint64 tecleado = -1;
    qint64 cargado = -1;
    QList<QPair<qint64, qint64>> huecos; // (ms from the click when it ended, length)
    QEventLoop bucle;
    VigiaTarjeta vigiaTarjeta(sku, reloj);
    auto mostrador = [shell] { return qobject_cast<VentasPage *>(paginaHecha(*shell)); };
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const qint64 hueco = desdeUltimo.restart();
        peorHueco = std::max(peorHueco, hueco);
        if (hueco >= kHuecoNotable)
            huecos.append({reloj.elapsed(), hueco});
        VentasPage *pagina = mostrador();
        // The click's freeze: the longest gap until the new page is up.
        if (huecoDelClic < 0) {
            peorAntesDeLaPagina = std::max(peorAntesDeLaPagina, hueco);
            if (pagina)
                huecoDelClic = peorAntesDeLaPagina;
        }
        // The cards on screen: asking for all of them would build those still owed here.
        SelectorProductos *selector = pagina ? pagina->findChild<SelectorProductos *>() : nullptr;
        const bool conTarjetas = selector && !selector->tarjetasHechas().isEmpty();
        if (primerasTarjetas < 0 && conTarjetas) {
            primerasTarjetas = reloj.elapsed();
            // The cashier types the code as soon as the cards show.
            tecleado = reloj.elapsed();
            clicReal(selector->campoBusqueda());
            teclearReal(selector->campoBusqueda(), sku);
        }
        if (cargado < 0 && conTarjetas && pagina->cantidadProductos() == productos &&
            !pagina->cargasEnCurso())
            cargado = reloj.elapsed();
        const qint64 fin = std::max(cargado, vigiaTarjeta.momento());
        if (cargado >= 0 && vigiaTarjeta.momento() >= 0 && reloj.elapsed() >= fin + kVigiliaFinal)
            bucle.quit();
    });
    QTimer::singleShot(120000, &bucle, &QEventLoop::quit);
    reloj.start();
    desdeUltimo.start();
    vigia.start();
    clicEnSeccion(*shell, Seccion::ventas);
    bucle.exec();
    vigia.stop();
    const qint64 tarjetaBuscada = vigiaTarjeta.momento();
    const qint64 memoriaCargada = memoriaResidenteKb();
    const qint64 pico = bench::memoriaPicoKb();
    // The typed query goes: the switches below load the counter with an empty search.
    if (VentasPage *pagina = mostrador())
        if (auto *selector = pagina->findChild<SelectorProductos *>())
            selector->campoBusqueda()->clear();

    // Ten section switches by clicks on the rail, each page loaded in full before the next
    // click: the counter and the catalog load the whole catalog each time.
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
        clicEnSeccion(*shell, seccion);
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
        esperarMientras([&] { return shell->seccionActual() != seccion || !cargada(); }, 120000);
        vigiaCambios.stop();
        peorDelCambio = std::max(peorDelCambio, desdeUltimo.elapsed());
        huecosPorCambio.append(peorDelCambio);
        recorridoCompleto = recorridoCompleto && shell->seccionActual() == seccion && cargada();
    }
    const double msRecorrido = milisegundos(relojRecorrido);
    esperarMientras([] { return true; }, 500);
    const qint64 picoRecorrido = bench::memoriaPicoKb();
    const qint64 memoriaTrasRecorrido = memoriaResidenteKb();
    const qint64 archivo =
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja())).size() +
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja()) + u"-wal"_s).size();

    const double mib = 1024.0;
    salida << "productos: " << productos << " (" << leidos
           << " leídos aparte), respuesta: " << bytesRespuesta / (1024 * 1024) << " MiB, "
           << (entradaPorServidor() ? "clics y teclas por el servidor X"
                                    : "clics y teclas enviados a los widgets")
           << ", plataforma " << QGuiApplication::platformName() << "\n"
           << "  tablero tras el inicio de sesión: " << msTablero << " ms\n"
           << "  mínimo (servidor llano: pedir con libcurl " << msPedir
           << " ms y leer con simdjson on demand, la mejor de tres): " << minimo
           << " ms; la misma respuesta del servidor demo: " << msDemo << " ms\n"
           << "  SKU tecleado: " << sku << " a los " << tecleado
           << " ms del clic, su tarjeta dibujada a los " << tarjetaBuscada
           << " ms; catálogo completo a los " << cargado << " ms\n"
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
    if (minimo > 0)
        veredictos.referencia(u"mínimo: servidor llano, libcurl y simdjson"_s, minimo, u"ms"_s);
    else
        veredictos.sinMedir(u"mínimo: servidor llano, libcurl y simdjson"_s);
    if (primerasTarjetas >= 0) {
        veredictos.anotar(u"mostrador: clic a primeras tarjetas"_s, double(primerasTarjetas), 500,
                          u"ms"_s);
        if (minimo > 0)
            veredictos.anotar(u"mostrador: primeras tarjetas / mínimo"_s,
                              double(primerasTarjetas) / minimo, 3, u"veces"_s);
    } else {
        veredictos.sinMedir(u"mostrador: clic a primeras tarjetas"_s);
    }
    if (tarjetaBuscada >= 0 && minimo > 0) {
        veredictos.anotar(u"mostrador: clic a la tarjeta del SKU tecleado"_s,
                          double(tarjetaBuscada), 3 * minimo, u"ms"_s);
        veredictos.anotar(u"mostrador: tarjeta del SKU tecleado / mínimo"_s,
                          double(tarjetaBuscada) / minimo, 3, u"veces"_s);
    } else {
        veredictos.sinMedir(u"mostrador: clic a la tarjeta del SKU tecleado"_s);
    }
    if (huecoDelClic >= 0)
        veredictos.anotar(u"mostrador: congelamiento en el clic"_s, double(huecoDelClic), 50,
                          u"ms"_s);
    else
        veredictos.sinMedir(u"mostrador: congelamiento en el clic"_s);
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
