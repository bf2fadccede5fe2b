#include "core/network/api_service.h"
#include "core/network/connection_status.h"
#include "core/network/reporte_errores.h"
#include "core/printing/impresion_service.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kRuta = u"/errores/reportar-cliente"_s;

QCoro::Task<> fallaCon(std::exception_ptr error)
{
    co_await QCoro::sleepFor(10ms);
    std::rethrow_exception(error);
}

QCoro::Task<> cambiarPin()
{
    // Built outside the co_await: GCC 12 rejects a braced list inside one.
    const Json cuerpo = {{"password_actual", "clave-secreta"}};
    co_await ApiService::client().post(u"/auth/cambiar-pin"_s, cuerpo);
}

} // namespace

class TstReporteErrores : public QObject
{
    Q_OBJECT
private slots:
    void enviaElReporte_data();
    void enviaElReporte();
    void nuncaFallaNiCambiaNada();
    void lanzarSinEsperarReportaLoQueSeEscapa();
    void rechazoQueLaPaginaMuestraNoSeReporta();
    void lecturaCortadaNoSeReporta();
};

void TstReporteErrores::enviaElReporte_data()
{
    QTest::addColumn<std::optional<QString>>("traza");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::newRow("sin traza")
        << std::optional<QString>()
        << QByteArray(R"({"tipo_excepcion":"StateError","mensaje":"Bad state: ñ"})");
    QTest::newRow("con traza")
        << std::optional<QString>(u"#0 main"_s)
        << QByteArray(
               R"({"tipo_excepcion":"StateError","mensaje":"Bad state: ñ","traceback_texto":"#0 main"})");
}

void TstReporteErrores::enviaElReporte()
{
    QFETCH(std::optional<QString>, traza);
    QFETCH(QByteArray, cuerpo);
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    esperar(entorno.secretos().escribir(u"auth_token"_s, u"tok"_s));
    servidor.responder("POST", kRuta, Respuesta::vacia(204));

    esperar(reportarErrorAlBackend(u"Bad state: ñ"_s, u"StateError"_s, traza));
    QCOMPARE(servidor.total(), 1);
    const Solicitud &s = servidor.ultima();
    QCOMPARE(s.ruta, kRuta);
    QCOMPARE(s.cuerpo, cuerpo);
    QCOMPARE(s.encabezado("Content-Type"), QByteArray("application/json"));
    QVERIFY(!s.tieneEncabezado("Authorization"));
}

void TstReporteErrores::nuncaFallaNiCambiaNada()
{
    EntornoAislado entorno(ServidorFalso::urlRechazada());
    QSignalSpy cambios(&connectionStatus(), &ConnectionStatus::cambiado);
    auto tarea = reportarErrorAlBackend(u"x"_s, u"Error"_s);
    QVERIFY(!tarea.isReady());       // the caller goes on at once, before any attempt ends
    esperar(std::move(tarea));       // and the report ends without throwing
    QVERIFY(connectionStatus().conectado());
    QCOMPARE(cambios.count(), 0);

    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    ApiService::establecerUrlBaseParaPruebas(servidor.url());
    servidor.responder("POST", kRuta, Respuesta::error(500, u"x"_s));
    esperar(reportarErrorAlBackend(u"x"_s, u"Error"_s));
    QCOMPARE(servidor.total(), 1); // no retry and no report of the failed report
}

// An exception that escapes work nobody awaits reaches the server with its readable type; a
// failed request's report carries no part of what the request sent.
void TstReporteErrores::lanzarSinEsperarReportaLoQueSeEscapa()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("POST", kRuta, Respuesta::vacia(204));
    servidor.responder("POST", "/auth/cambiar-pin", Respuesta::error(400, u"PIN inválido"_s));

    lanzarSinEsperar(
        fallaCon(std::make_exception_ptr(ErrorDecodificacion(u"total"_s, u"falta"_s))));
    QVERIFY(servidor.esperarSolicitudes(1));
    Json reporte = *servidor.ultima().json;
    QCOMPARE(reporte["tipo_excepcion"], "tvx::ErrorDecodificacion");
    QVERIFY(QString::fromStdString(reporte["mensaje"]).contains(u"total"_s));
    QVERIFY(!reporte.contains("traceback_texto"));

    lanzarSinEsperar(fallaCon(std::make_exception_ptr(42)));
    QVERIFY(servidor.esperarSolicitudes(2));
    QCOMPARE(servidor.ultima().json->at("tipo_excepcion"), "int");

    lanzarSinEsperar(cambiarPin());
    QVERIFY(servidor.esperarSolicitudes(4));
    reporte = *servidor.solicitudesA(kRuta).last().json;
    QCOMPARE(reporte["tipo_excepcion"], "tvx::ErrorHttp");
    const QString mensaje = QString::fromStdString(reporte["mensaje"]);
    QVERIFY(mensaje.contains(u"/auth/cambiar-pin"_s));
    QVERIFY(!mensaje.contains(u"clave-secreta"_s));
}

// A 4xx is the server's answer, shown by the page that asked: not a fault to report. A 5xx
// nothing handled still is.
void TstReporteErrores::rechazoQueLaPaginaMuestraNoSeReporta()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("POST", kRuta, Respuesta::vacia(204));
    servidor.encolar("POST", "/facturacion/generar",
                     {Respuesta::error(409, u"La venta ya tiene la factura A-1"_s),
                      Respuesta::error(400, u"Completa los datos fiscales de la empresa"_s),
                      Respuesta::error(422, u"El RFC no es válido"_s),
                      Respuesta::error(500, u"x"_s)});
    for (int i = 0; i < 4; ++i) {
        std::exception_ptr falla;
        try {
            esperar(ApiService::client().post(u"/facturacion/generar"_s));
        } catch (...) {
            falla = std::current_exception();
        }
        QVERIFY(falla);
        reportarSalvoConexion(falla);
    }
    QVERIFY(servidor.esperarRespuestas(kRuta, 1));
    QVERIFY(esperarCalma()); // in which a report of a refusal would arrive
    const QList<Solicitud> reportes = servidor.solicitudesA(kRuta);
    QCOMPARE(reportes.size(), 1);
    QVERIFY(QString::fromStdString(reportes.first().json->at("mensaje").get<std::string>())
                .contains(u"HTTP 500"_s));
}

// The ticket's company header lost with its connection is the network's doing, as a refused
// connection is: shown, not reported. A server fault after it still is.
void TstReporteErrores::lecturaCortadaNoSeReporta()
{
    ServidorFalso servidor;
    QVERIFY(servidor.iniciar());
    EntornoAislado entorno(servidor.url());
    servidor.responder("POST", kRuta, Respuesta::vacia(204));
    servidor.encolar("GET", "/impresion/empresa/12",
                     {Respuesta::cierraConexion(), Respuesta::error(500, u"x"_s)});
    for (int i = 0; i < 2; ++i) {
        std::exception_ptr falla;
        try {
            esperar(ImpresionService().obtenerDatosEmpresa(u"12"_s));
        } catch (...) {
            falla = std::current_exception();
        }
        QVERIFY(falla);
        reportarSalvoConexion(falla);
    }
    QVERIFY(servidor.esperarRespuestas(kRuta, 1));
    QVERIFY(esperarCalma()); // in which a report of the lost read would arrive
    const QList<Solicitud> reportes = servidor.solicitudesA(kRuta);
    QCOMPARE(reportes.size(), 1);
    QVERIFY(QString::fromStdString(reportes.first().json->at("mensaje").get<std::string>())
                .contains(u"HTTP 500"_s));
}

TOVARAL_PRUEBA_SIN_GUI(TstReporteErrores)
#include "tst_reporte_errores.moc"
