// A sale from the counter to the server: queued in the offline queue, then sent as the POST that
// carries it, against a server on loopback in this process. Reports the median time of the send
// alone and of the two together, over 300 sales one after the other.
#include "core/network/api_service.h"
#include "core/offline/cola_ventas_service.h"
#include "core/plataforma/caja_clave_valor.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "medidas_bench.h"
#include "servidor_falso.h"
#include "venta_bench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

using namespace tvx;
using namespace tvx::test;

namespace {

constexpr int kVentas = 300;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ServidorFalso servidor;
    if (!servidor.iniciar())
        return 2;
    EntornoAislado entorno(servidor.url());
    QTemporaryDir carpeta;
    CajaClaveValor::establecerCarpetaParaPruebas(carpeta.path());
    ColaVentasService::inicializar();
    Json respuesta = Json::object();
    respuesta["id_venta"] = "v-1";
    respuesta["folio"] = "A-000123";
    respuesta["total"] = 1234.5;
    respuesta["detalles"] = Json::array();
    for (int i = 0; i < 3; ++i)
        respuesta["detalles"].push_back(Json{{"id_producto", "p-1"}, {"cantidad", 1}});
    servidor.responder("POST", "/ventas", Respuesta::json(respuesta, 201));
    servidor.guardarRegistro(false);

    QList<double> envios;
    QList<double> completas;
    for (int n = 0; n < kVentas; ++n) {
        const VentaPendiente v = bench::ventaBench(n, 3, false);
        QElapsedTimer reloj;
        reloj.start();
        ColaVentasService::encolar(v);
        QElapsedTimer envio;
        envio.start();
        esperar(ApiService::client().post(QStringLiteral("/ventas"), v.payload));
        envios.append(bench::milisegundos(envio));
        completas.append(bench::milisegundos(reloj));
    }
    QTextStream(stdout) << "envío de una venta: mediana " << bench::mediana(envios) << " ms, p95 "
                        << bench::percentil95(envios) << " ms\n"
                        << "encolar y enviar: mediana " << bench::mediana(completas) << " ms, p95 "
                        << bench::percentil95(completas) << " ms\n";
    bench::Veredictos veredictos;
    veredictos.anotar(QStringLiteral("venta: envío (mediana)"), bench::mediana(envios), 10,
                      QStringLiteral("ms"));
    veredictos.anotar(QStringLiteral("venta: encolar y enviar (mediana)"),
                      bench::mediana(completas), 20, QStringLiteral("ms"));
    return veredictos.codigo();
}
