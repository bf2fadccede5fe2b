// Seeds a demo store of 100,000 products and times what the counter waits for: the seed (start
// to listening), the product list the first time (built from the store), again (kept), and after
// a sale (built again, the stock changed). Runs the demo server as a process, as the app meets it.
#include "core/utils/json.h"
#include "medidas_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace Qt::StringLiterals;
using namespace tvx;

namespace {

constexpr int kProductos = 100000;

// Outcome of one request. An estado of 0 means no HTTP status arrived, as when the connection
// fails or the wait runs out.
struct Medida
{
    int estado = 0;
    QByteArray cuerpo;
    qint64 ms = 0;
};

// Sends one request and blocks until it ends, which makes the calls in main strictly sequential.
// An empty token leaves out the Authorization header, as the login needs.
Medida pedir(QNetworkAccessManager &red, const QUrl &url, const QByteArray &metodo,
             const QByteArray &cuerpo = {}, const QString &token = {})
{
    QNetworkRequest peticion(url);
    peticion.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        peticion.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QElapsedTimer reloj;
    reloj.start();
    QNetworkReply *respuesta = red.sendCustomRequest(peticion, metodo, cuerpo);
    // The wait keeps the event loop running, without which the reply could not advance. The limit
    // is ten minutes.
    if (!QTest::qWaitFor([respuesta] { return respuesta->isFinished(); }, 600000))
        respuesta->abort(); // a request that never finished shows as status 0
    Medida m;
    // Taken once the whole body has arrived but before it is copied out, so the time covers server
    // work and transfer, not the copy or any parsing.
    m.ms = reloj.elapsed();
    m.estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m.cuerpo = respuesta->readAll();
    respuesta->deleteLater();
    return m;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream salida(stdout);
#ifndef TOVARAL_SERVIDOR_DEMO
    salida
        << "bench_servidor_demo: configure with TOVARAL_BUILD_TESTS=ON to build the demo server\n";
    // Success, so a build without the demo server does not count as a failed run.
    return 0;
#else
    // Declared before the process so that it is destroyed after it: the folder outlives the server
    // that was given its path.
    QTemporaryDir carpeta;
    QProcess demo;
    QElapsedTimer reloj;
    reloj.start();
    // The clock is already running, so the seed time includes launching the process.
    const QString base = bench::iniciarServidorDemo(demo, QStringLiteral(TOVARAL_SERVIDOR_DEMO),
                                                    carpeta.path(), kProductos);
    if (base.isEmpty()) {
        salida << "the demo server did not start: " << demo.readAllStandardError() << "\n";
        return 1;
    }
    const qint64 siembra = reloj.elapsed();

    QNetworkAccessManager red;
    const Medida login = pedir(red, QUrl(base + u"/auth/login"_s), "POST",
                               R"({"email":"admin@refaccionaria-demo.mx","password":"demo1234"})");
    const Json sesion = parsearJson(login.cuerpo);
    const QString token = deStd(sesion.at("access_token").get<std::string>());
    const QString empresa = deStd(sesion.at("usuario").at("id_empresa").get<std::string>());
    // The company id comes from the login reply, so the list asked for is the signed-in user's
    // own.
    const QUrl lista(base + u"/productos/"_s + empresa);

    // The order of these four requests is the measurement: the first read meets a fresh server,
    // the second repeats it with nothing changed, and the third must follow the sale.
    const Medida primera = pedir(red, lista, "GET", {}, token);
    const Medida segunda = pedir(red, lista, "GET", {}, token);
    // One unit of a single product, the smallest sale that moves stock.
    const Json venta{
        {"id_empresa", aStd(empresa)},
        {"detalles", Json::array({Json{{"id_producto", "prod-000001"}, {"cantidad", 1}}})},
        {"pagos", Json::array({Json{{"metodo_pago", "efectivo"}, {"monto", 1.0}}})},
        {"id_venta_local", "bench-1"}};
    const Medida vendida =
        pedir(red, QUrl(base + u"/ventas"_s), "POST", serializarJson(venta), token);
    const Medida tercera = pedir(red, lista, "GET", {}, token);

    salida << "demo store of " << kProductos << " products\n";
    salida << "  seed, start to listening: " << siembra << " ms\n";
    // Integer division, so the size is in whole MiB rounded down.
    salida << "  product list, first:      " << primera.ms << " ms (" << primera.estado << ", "
           << primera.cuerpo.size() / (1024 * 1024) << " MiB)\n";
    salida << "  product list, again:      " << segunda.ms << " ms\n";
    salida << "  sale:                     " << vendida.ms << " ms (" << vendida.estado << ")\n";
    salida << "  product list, after sale: " << tercera.ms << " ms\n";
    // Asks the server to quit and gives it up to ten seconds, before the temporary folder is
    // removed on return.
    demo.terminate();
    demo.waitForFinished(10000);
    // The exit code rests on the status of the first and last list reads; no time is held to a
    // limit here.
    return primera.estado == 200 && tercera.estado == 200 ? 0 : 1;
#endif
}
