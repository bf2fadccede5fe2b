/*
 * Runs the quote service's list, creation, state changes, conversion and price levels against a
 * fake server. A test registers an answer, waits for the service's task with esperar, and then
 * checks the decoded result, the recorded request or both. The request is read through ultima(),
 * which gives the latest one, so it has to be checked before the next call is made. The server is
 * started and ended around each test, and cotizacion() supplies the quote that most answers are
 * built from.
 */
#include "con_servidor.h"
#include "core/services/cotizacion_service.h"
#include "core/utils/json.h"
#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The id, the date and a state are enough for a quote to decode. listar relies on the date being
// present here, since it removes it to get a broken record.
Json cotizacion(const char *estado)
{
    Json json =
        parsearJson(R"({"id_cotizacion": "q1", "fecha_cotizacion": "2025-03-01T10:00:00Z"})");
    json["estado"] = estado;
    return json;
}

} // namespace

class TstCotizacionService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    CotizacionService _servicio;

private slots:
    void init()
    {
        QVERIFY(_servidor.iniciar());
    }
    void cleanup()
    {
        _servidor.terminar();
    }

    void listar()
    {
        _servidor->responder("GET", "/cotizaciones/e1",
                             Respuesta::json(Json::array({cotizacion("abierta")})));
        QCOMPARE(esperar(_servicio.obtenerCotizaciones(u"e1"_s)).size(), 1);
        // Without a state there must be no query string at all, not an empty estado parameter.
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());

        esperar(_servicio.obtenerCotizaciones(u"e1"_s, u"apartada"_s));
        QCOMPARE(_servidor->ultima().consultaCruda, "estado=apartada"_ba);

        // One quote without its date fails the whole list.
        Json sinFecha = cotizacion("abierta");
        sinFecha.erase("fecha_cotizacion");
        // The intact quote stands beside the broken one so that returning a list of one would also
        // fail the test.
        _servidor->responder("GET", "/cotizaciones/e2",
                             Respuesta::json(Json::array({cotizacion("abierta"), sinFecha})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerCotizaciones(u"e2"_s)));
    }

    void crear()
    {
        _servidor->responder("POST", "/cotizaciones", Respuesta::json(cotizacion("abierta")));
        const Json detalles = parsearJson(R"([{"id_producto": "p1", "cantidad": 2}])");
        esperar(_servicio.crearCotizacion(detalles, std::nullopt, u"e1"_s, u"n1"_s));
        // The missing customer and notes are sent as null instead of being dropped. The 48 hours
        // are not among the arguments passed above, so they are filled in on the service's side.
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","id_cliente":null,"id_nivel":"n1","notas":null,)"
                 R"("vigencia_horas":48,"detalles":[{"id_producto":"p1","cantidad":2}]})"_ba);
    }

    void cambiosDeEstado_data()
    {
        // The action serves both as the last path segment and as the key into operaciones. A new
        // row needs an entry there, because looking up an absent key in a const QHash gives a null
        // member pointer.
        QTest::addColumn<QString>("accion");
        QTest::newRow("apartar") << u"apartar"_s;
        QTest::newRow("reabrir") << u"reabrir"_s;
        QTest::newRow("cancelar") << u"cancelar"_s;
    }
    void cambiosDeEstado()
    {
        QFETCH(QString, accion);
        using Operacion = QCoro::Task<Cotizacion> (CotizacionService::*)(QString);
        const QHash<QString, Operacion> operaciones = {
            {u"apartar"_s, &CotizacionService::apartarCotizacion},
            {u"reabrir"_s, &CotizacionService::reabrirCotizacion},
            {u"cancelar"_s, &CotizacionService::cancelarCotizacion}};
        // The answer says "apartada" for all three actions, so reopening must also return
        // "apartada": the state comes from the server and is not deduced from the action. The id
        // "q 1" must arrive encoded as q%201.
        _servidor->responder("POST", Ruta(u"/cotizaciones/q%201/"_s + accion),
                             Respuesta::json(cotizacion("apartada")));
        const Cotizacion c = esperar((_servicio.*operaciones[accion])(u"q 1"_s));
        QCOMPARE(c.estado, u"apartada"_s);
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());
    }

    void convertir()
    {
        Json respuesta = Json::object();
        // Conversion answers with an envelope holding the quote and the sale. The returned state
        // "parcial" must come from the inner quote.
        respuesta["cotizacion"] = cotizacion("parcial");
        respuesta["venta"] = {{"id_venta", "v9"}};
        _servidor->responder("POST", "/cotizaciones/q1/convertir", Respuesta::json(respuesta));
        const Json items = parsearJson(R"([{"id_detalle_cot": "d1", "cantidad": 1}])");
        const Json pagos = parsearJson(R"([{"metodo_pago": "efectivo", "monto": 50.0}])");
        QCOMPARE(esperar(_servicio.convertirCotizacion(u"q1"_s, items, pagos)).estado,
                 u"parcial"_s);
        // Items and payments pass through as given, down to the number format: 50.0 must not
        // become 50, since the bytes are compared.
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"items":[{"id_detalle_cot":"d1","cantidad":1}],)"
                 R"("pagos":[{"metodo_pago":"efectivo","monto":50.0}]})"_ba);

        // A bare quote without the envelope is rejected, even though the same record decodes in
        // the other calls.
        _servidor->responder("POST", "/cotizaciones/q2/convertir",
                             Respuesta::json(cotizacion("vendida")));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.convertirCotizacion(u"q2"_s, items, pagos)));
    }

    void niveles()
    {
        // Ids may be numbers, the discount may be text or a number ("10" reads as 10.0), and the
        // second level has no name, which reads as an empty string instead of failing.
        _servidor->responder("GET", "/niveles_precio/e1", Respuesta::json(parsearJson(R"([
            {"id_nivel": 1, "nombre": "Mayoreo", "descuento_pct": "10"},
            {"id_nivel": 2, "descuento_pct": 5}])")));
        const auto niveles = esperar(_servicio.obtenerNiveles(u"e1"_s));
        QCOMPARE(niveles.size(), 2);
        QCOMPARE(niveles[0].descuentoPct, 10.0);
        QCOMPARE(niveles[1].nombre, QString());
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstCotizacionService)
#include "tst_cotizacion_service.moc"
