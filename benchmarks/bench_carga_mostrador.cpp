// The counter opening a large catalog from the demo server, as a store meets it: from showing the
// page to the first page of product cards, the longest the interface went without turning its
// event loop meanwhile (a watchdog timer notes every gap), the resident memory once loaded and
// the catalog cache file against the answer's size. Runs the demo server as a process.
// Goals at 100,000 products: first page within 2.5 s, no gap of 100 ms or more, under 500 MB
// resident, a cache file at most 1.1 times the answer. Usage: bench_carga_mostrador [products]
#include "core/network/api_service.h"
#include "core/network/auth_session.h"
#include "core/offline/catalogo_cache_service.h"
#include "core/plataforma/almacen_secretos.h"
#include "core/plataforma/caja_clave_valor.h"
#include "core/plataforma/preferencias.h"
#include "core/plataforma/reproductor_audio.h"
#include "core/widgets/tema.h"
#include "medidas_bench.h"
#include "pages/ventas/ventas_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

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

QCoro::Task<> guardarTokens(QString refresco, QString acceso)
{
    co_await AuthSession().actualizarTokens(refresco, acceso);
}

} // namespace

int main(int argc, char *argv[])
{
    sinPantallaSalvoOtra();
    QApplication app(argc, argv);
    aplicarTema(app);
    QTextStream salida(stdout);
#ifndef TOVARAL_SERVIDOR_DEMO
    salida << "bench_carga_mostrador: configure with TOVARAL_BUILD_TESTS=ON to build the demo "
              "server\n";
    return 0;
#else
    const int productos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    QTemporaryDir carpeta;
    usarPreferenciasEnArchivo(carpeta.filePath(u"preferencias.ini"_s));
    establecerAlmacenSecretos(std::make_unique<AlmacenSecretosEnMemoria>());
    establecerReproductorAudio(std::make_unique<ReproductorAudioContador>());
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta.filePath(u"documentos"_s));
    CatalogoCacheService::inicializar();

    QProcess demo;
    const QString base = bench::iniciarServidorDemo(demo, QStringLiteral(TOVARAL_SERVIDOR_DEMO),
                                                    carpeta.filePath(u"demo"_s), productos);
    if (base.isEmpty()) {
        salida << "the demo server did not start: " << demo.readAllStandardError() << "\n";
        return 1;
    }
    ApiService::establecerUrlBaseParaPruebas(QUrl(base));

    QNetworkAccessManager red;
    const Json sesion =
        parsearJson(pedir(red, QUrl(base + u"/auth/login"_s),
                          R"({"email":"admin@refaccionaria-demo.mx","password":"demo1234"})"));
    const QString token = deStd(sesion.at("access_token").get<std::string>());
    const QString refresco = deStd(sesion.at("refresh_token").get<std::string>());
    const QString empresa = deStd(sesion.at("usuario").at("id_empresa").get<std::string>());
    {
        QEventLoop bucle;
        bool guardados = false;
        auto tarea = [&]() -> QCoro::Task<> {
            co_await guardarTokens(refresco, token);
            guardados = true;
            bucle.quit();
        }();
        if (!guardados) // the store may answer at once
            bucle.exec();
    }
    // The answer's size, fetched apart so that it does not count in the page's time.
    const qint64 bytesRespuesta =
        pedir(red, QUrl(base + u"/productos/"_s + empresa), {}, token).size();
    const qint64 memoriaAntes = bench::memoriaResidenteKb();
    bench::reiniciarPico();

    // A 5 ms watchdog: a late turn is time the interface could not answer. It keeps watching
    // for a second after the first page, which is when the page is first painted and the freed
    // memory is given back.
    constexpr qint64 kVigiliaTrasPrimeraPagina = 1000;
    constexpr qint64 kHuecoNotable = 50;
    QElapsedTimer reloj;
    QElapsedTimer desdeUltimo;
    qint64 peorHueco = 0;
    qint64 primeraPagina = -1;
    QList<QPair<qint64, qint64>> huecos; // (ms from the start when it ended, length)
    QEventLoop bucle;
    VentasPage pagina(empresa, u"Refaccionaria demo"_s);
    pagina.resize(1280, 900);
    QTimer vigia;
    vigia.setInterval(5);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        const qint64 hueco = desdeUltimo.restart();
        peorHueco = std::max(peorHueco, hueco);
        if (hueco >= kHuecoNotable)
            huecos.append({reloj.elapsed(), hueco});
        if (primeraPagina < 0 && pagina.productos().size() == productos &&
            !pagina.tarjetasProductos().isEmpty() && !pagina.cargasEnCurso()) {
            primeraPagina = reloj.elapsed();
        }
        if (primeraPagina >= 0 && reloj.elapsed() >= primeraPagina + kVigiliaTrasPrimeraPagina)
            bucle.quit();
    });
    QTimer::singleShot(120000, &bucle, &QEventLoop::quit);
    reloj.start();
    desdeUltimo.start();
    vigia.start();
    pagina.show();
    bucle.exec();
    vigia.stop();
    const qint64 memoriaCargada = memoriaResidenteKb();
    const qint64 archivo =
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja())).size() +
        QFileInfo(CajaClaveValor::rutaDe(CatalogoCacheService::nombreCaja()) + u"-wal"_s).size();

    const double mib = 1024.0;
    salida << "productos: " << productos << ", respuesta: " << bytesRespuesta / (1024 * 1024)
           << " MiB (" << (productos ? bytesRespuesta / productos : 0) << " bytes cada uno)\n"
           << "  primera página de tarjetas: " << primeraPagina << " ms (meta < 2500 ms)\n"
           << "  hueco más largo del bucle de eventos: " << peorHueco << " ms (meta < 100 ms)\n";
    for (const auto &[fin, largo] : std::as_const(huecos))
        salida << "    hueco de " << largo << " ms, terminó a los " << fin << " ms\n";
    salida << "  memoria residente: antes " << memoriaAntes / mib << " MiB, cargada "
           << memoriaCargada / mib << " MiB ("
           << (productos ? (memoriaCargada - memoriaAntes) * 1024 / productos : 0)
           << " bytes por producto), pico " << bench::memoriaPicoKb() / mib << " MiB\n"
           << "  archivo de caché: "
           << double(archivo) / double(std::max<qint64>(1, bytesRespuesta))
           << " veces la respuesta (meta <= 1.1)\n";
    salida.flush();
    CatalogoCacheService::cerrar();
    demo.terminate();
    demo.waitForFinished(10000);
    return primeraPagina >= 0 && primeraPagina < 2500 && peorHueco < 100 ? 0 : 1;
#endif
}
