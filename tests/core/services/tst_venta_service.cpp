/*
 * Checks the sale service from both ends: the payload it builds, byte for byte, and the requests
 * and readings it makes against a fake server. One counter sale is shared by the payload table,
 * the replay test and the malformed-answer test, so a change to it also changes the expected bytes
 * of the table's first row. The tests program the server's answer first, await the call, and then
 * look at the result or the last request.
 */
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/services/venta_service.h"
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

// Fixed, so that the payload comes out the same each time and its expected bytes can be written
// down.
const QString kIdLocal = u"3f1c9a52-8d0e-4b7a-9c1e-2a6f5e4d3c21"_s;

// Two units of p1 paid in cash, 1000 received for an amount of 900, with no customer, price level,
// discount or credit. The positional arguments follow the order of the keys in the expected text
// of payload_data.
Json ventaDeMostrador()
{
    return VentaService::construirPayload(
        u"e1"_s, std::nullopt, std::nullopt, 0, {{u"p1"_s, 2, std::nullopt}},
        {{u"efectivo"_s, 900, 1000}}, kIdLocal, false, std::nullopt);
}

} // namespace

class TstVentaService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    VentaService _servicio;

private slots:
    void init()
    {
        QVERIFY(_servidor.iniciar());
    }
    void cleanup()
    {
        _servidor.terminar();
    }

    void payload_data()
    {
        QTest::addColumn<Json>("payload");
        QTest::addColumn<QByteArray>("esperado");
        // An absent customer or price level is sent as null, but an absent price override or
        // number of credit days leaves its key out. Amounts keep a decimal part even when whole, 0
        // as 0.0 and 900 as 900.0, while the quantity stays the integer 2.
        QTest::newRow("mostrador")
            << ventaDeMostrador()
            << QByteArray(
                   R"({"id_empresa":"e1","id_cliente":null,"id_nivel_precio":null,)"
                   R"("descuento_total":0.0,"detalles":[{"id_producto":"p1","cantidad":2}],)"
                   R"("pagos":[{"metodo_pago":"efectivo","monto":900.0,"monto_recibido":1000.0}],)"
                   R"("id_venta_local":")" +
                   kIdLocal.toUtf8() + R"(","generar_cxc":false})");
        // The optional keys are decided item by item: p1 carries precio_override and p2 does not,
        // and the card payment has no monto_recibido because no received amount was given.
        QTest::newRow("credito")
            << VentaService::construirPayload(u"e1"_s, u"c7"_s, u"n2"_s, 25.5,
                                              {{u"p1"_s, 1, 99.5}, {u"p2"_s, 3, std::nullopt}},
                                              {{u"tarjeta"_s, 100, std::nullopt}}, kIdLocal, true,
                                              30)
            << QByteArray(R"({"id_empresa":"e1","id_cliente":"c7","id_nivel_precio":"n2",)"
                          R"("descuento_total":25.5,"detalles":[{"id_producto":"p1","cantidad":1,)"
                          R"("precio_override":99.5},{"id_producto":"p2","cantidad":3}],)"
                          R"("pagos":[{"metodo_pago":"tarjeta","monto":100.0}],)"
                          R"("id_venta_local":")" +
                          kIdLocal.toUtf8() + R"(","generar_cxc":true,"dias_credito":30})");
    }
    void payload()
    {
        QFETCH(Json, payload);
        QFETCH(QByteArray, esperado);
        // Compares text, not values: 900 in place of 900.0, or a key in another position, fails.
        QCOMPARE(serializarJson(payload), esperado);
    }

    // The offline queue stores the payload and replays it later: the server must receive the
    // very bytes that were built.
    void crearDesdePayloadGuardado()
    {
        _servidor->responder("POST", "/ventas",
                             Respuesta::json(parsearJson(R"({
            "id_venta": "v1", "folio": 1001, "subtotal": 900, "descuento_total": 0,
            "total": 900, "cambio_total": 100, "fecha_venta": "2025-03-01T10:00:00Z",
            "detalles": [{"nombre_producto": "Balata delantera", "cantidad": 2,
                          "precio_unitario": 450, "subtotal": 900}],
            "pagos": [{"metodo_pago": "efectivo", "monto": 900, "monto_recibido": 1000,
                       "cambio": 100}]})"),
                                             201));
        // Takes the payload through text and back, as a stored sale would go. The body equals
        // guardado only if parsing and serializing keep the order of the keys and the ".0" of
        // whole amounts.
        const QByteArray guardado = serializarJson(ventaDeMostrador());

        const VentaCreada venta = esperar(_servicio.crearVentaDesdePayload(parsearJson(guardado)));
        const Solicitud &s = _servidor->ultima();
        QCOMPARE(s.metodo, "POST"_ba);
        QCOMPARE(s.ruta, u"/ventas"_s);
        QCOMPARE(s.cuerpo, guardado);
        QCOMPARE(venta.folio, 1001);
        QCOMPARE(venta.cambioTotal, 100.0);
        QCOMPARE(venta.detalles[0].nombreProducto, u"Balata delantera"_s);
        QCOMPARE(venta.pagos[0].montoRecibido, 1000.0);
    }

    // The sale is stored by then; a malformed answer must not send it to the offline queue.
    void respuestaMalFormadaNoEsDeConexion()
    {
        // Valid JSON, but an array where a sale object is expected, so the failure comes from
        // decoding the answer.
        _servidor->responder("POST", "/ventas", Respuesta::json(Json::array()));
        try {
            esperar(_servicio.crearVentaDesdePayload(ventaDeMostrador()));
            QFAIL("se esperaba ErrorDecodificacion");
        } catch (const ErrorDecodificacion &) {
            // current_exception gives this error only while its handler is running, so the
            // question has to be asked here.
            QVERIFY(!esProblemaDeConexion(std::current_exception()));
        }
    }

    void obtenerVentas_data()
    {
        QTest::addColumn<FiltrosVentas>("filtros");
        QTest::addColumn<QString>("consulta");
        QTest::newRow("sin filtros")
            << FiltrosVentas{} << u"dias=30&limit=50&solo_con_casco_pendiente=false"_s;
        // The three parameters that are sent even without filters come first, then the filters in
        // a fixed order.
        QTest::newRow("todos")
            << FiltrosVentas{u"c 1"_s, 1042, QDate(2025, 3, 5), QDate(2025, 3, 31), true}
            << u"dias=30&limit=50&solo_con_casco_pendiente=true&id_cliente=c 1&folio=1042"
               u"&fecha_desde=2025-03-05&fecha_hasta=2025-03-31"_s;
        // The year 987 must be padded to four digits, 0987. The filters left unset add no
        // parameter.
        QTest::newRow("solo fecha") << FiltrosVentas{.fechaHasta = QDate(987, 1, 2)}
                                    << u"dias=30&limit=50&solo_con_casco_pendiente=false"
                                       u"&fecha_hasta=0987-01-02"_s;
    }
    void obtenerVentas()
    {
        QFETCH(FiltrosVentas, filtros);
        QFETCH(QString, consulta);
        // The slash of the id "e/1" must travel as %2F, or it would split the path into one more
        // segment. The second total comes as text and must not make the list fail.
        _servidor->responder("GET", "/ventas/e%2F1", Respuesta::json(parsearJson(R"([
            {"id_venta": "v2", "total": 10}, {"id_venta": "v1", "total": "5.5"}])")));
        const auto ventas = esperar(_servicio.obtenerVentas(u"e/1"_s, 30, 50, filtros));
        QCOMPARE(ventas.size(), 2);
        // The server's order is kept: v2 stays before v1.
        QCOMPARE(ventas[0].idVenta, u"v2"_s);

        // Rebuilt pair by pair in the order received, so the comparison covers the order of the
        // parameters too.
        QStringList recibida;
        for (const auto &[clave, valor] : _servidor->ultima().consulta)
            recibida.append(clave + u'=' + valor);
        QCOMPARE(recibida.join(u'&'), consulta);
    }

    void detalleYCancelacion()
    {
        _servidor->responder("GET", "/ventas/detalle/v1", Respuesta::json(parsearJson(R"(
            {"id_venta": "v1", "total": 10, "detalles": [{"id_detalle": 1, "id_producto": 2,
             "cantidad": 1, "precio_unitario": 10, "subtotal": 10}]})")));
        QCOMPARE(esperar(_servicio.obtenerVenta(u"v1"_s)).detalles.size(), 1);

        // This answer has no detalles or pagos, and the reading must accept it.
        _servidor->responder("PUT", "/ventas/v1/cancelar", Respuesta::json(parsearJson(R"(
            {"id_venta": "v1", "subtotal": 10, "descuento_total": 0, "total": 10,
             "cambio_total": 0, "estado": "cancelada"})")));
        QCOMPARE(esperar(_servicio.cancelarVenta(u"v1"_s, u"Cliente desistió"_s)).idVenta, u"v1"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"motivo":"Cliente desistió"})"_ba);

        _servidor->responder("GET", "/ventas/detalle/v2", Respuesta::json(Json::array()));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.obtenerVenta(u"v2"_s)));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstVentaService)
#include "tst_venta_service.moc"
