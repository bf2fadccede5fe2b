// The count of the app's work in flight, as tests use it through esperarCalma: it ends only
// once the code that awaited a request or a background task has run on.
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/utils/actividad.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

namespace {

// A request, then a background step on its answer, then the step the test looks for.
QCoro::Task<> pedirYLeerEnActividad(bool *leido)
{
    const Json respuesta = co_await ApiService::client().get(u"/lento"_s);
    auto contar = [respuesta] { return int(respuesta.size()); };
    const int cuantos = co_await enSegundoPlano(contar);
    *leido = cuantos == 2;
}

} // namespace

class TstActividad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // A slow answer read on a worker: the calm comes after the code that awaited it ran.
    void esperaAlCodigoQueAguarda()
    {
        _servidor->responder("GET", "/lento",
                             Respuesta::json(Json::array({1, 2})).conDemora(300ms));
        bool leido = false;
        lanzarSinEsperar(pedirYLeerEnActividad(&leido));
        QVERIFY(actividad::pendientes() > 0);
        QVERIFY(esperarCalma());
        QVERIFY(leido);
        QCOMPARE(actividad::pendientes(), 0);
    }

    // Work started by an event already queued when the wait begins is waited for too.
    void esperaLoQueYaEstabaEnCola()
    {
        _servidor->responder("GET", "/lento",
                             Respuesta::json(Json::array({1, 2})).conDemora(200ms));
        bool leido = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&leido] { lanzarSinEsperar(pedirYLeerEnActividad(&leido)); }, Qt::QueuedConnection);
        QVERIFY(esperarCalma());
        QVERIFY(leido);
        QCOMPARE(_servidor->cuenta("/lento"), 1);
    }

    // A request the server holds keeps the app busy: the wait says so at its limit.
    void unaSolicitudRetenidaNoEsCalma()
    {
        _servidor->responder("GET", "/lento", Respuesta::nuncaResponde());
        bool leido = false;
        lanzarSinEsperar(pedirYLeerEnActividad(&leido));
        QVERIFY(!esperarCalma(500ms));
        QVERIFY(!leido);
        QCOMPARE(_servidor->cuenta("/lento"), 1);
    }

private:
    ConServidor _servidor;
};

TOVARAL_PRUEBA(TstActividad)
#include "tst_actividad.moc"
