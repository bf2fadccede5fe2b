/*
 * Checks the purchases service from the outside: the test server gives a canned reply, the service
 * makes a real call to it, and the test then compares either the decoded result or the request the
 * server recorded. Reading tests pass altered purchase JSON through the list call, while writing
 * tests compare request bodies byte for byte. A reply has to be registered before the call it
 * answers, and ultima() has to be read before the next call replaces it. The last test also
 * follows the error report that the client sends when a write succeeds but its answer can't be
 * decoded.
 */
#include "compras_prueba.h"
#include "con_cambio.h"
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/network/resultado_escritura.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "pages/compras/compras_service.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

using TextoOpcional = std::optional<QString>;
using FechaOpcional = std::optional<QDateTime>;

namespace {

// Base purchase for most tests. Line d1 has 4 of 10 units received and d2 none of 3, which fits
// the state "parcial"; the total is 10 × 52.5 + 3 × 87 = 786. Changing these figures breaks the
// expectations in lectura().
Json compraTienda(const Json &fecha = "2024-05-01T10:30:00Z")
{
    return compraJson(u"c1"_s, u"parcial"_s,
                      Json::array({detalleCompraJson(u"d1"_s, u"p1"_s, u"Bujía"_s, 10, 52.5, 4),
                                   detalleCompraJson(u"d2"_s, u"p2"_s, u"Filtro"_s, 3, 87)}),
                      fecha);
}

} // namespace

class TstComprasService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    // Built once, before init() has started the server, and shared by the test functions, so no
    // test may depend on state left in it by another.
    ComprasService _servicio;

    // Sends one purchase through the full list call, so decoding is tested as callers get it.
    // lectura() calls it three times on one server, which relies on the reply registered last
    // being the one served.
    Compra leerUna(const Json &compra)
    {
        _servidor->responder("GET", "/compras/e1", Respuesta::json(Json::array({compra})));
        const QList<Compra> lista = esperar(_servicio.listarCompras(u"e1"_s));
        // qFatal instead of QVERIFY, because QVERIFY expands to a plain return and this function
        // has to return a Compra. Stopping here also keeps constFirst() from running on an empty
        // list.
        if (lista.size() != 1)
            qFatal("se esperaba una compra");
        return lista.constFirst();
    }

private slots:
    // QtTest runs init() and cleanup() around each data row, not just each function. The tests
    // that count requests need this: with a record carried over, the second row would find two
    // reports where one is expected.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    void consultaDelListado_data()
    {
        QTest::addColumn<qint64>("limite");
        QTest::addColumn<TextoOpcional>("estado");
        QTest::addColumn<QByteArray>("consulta");
        QTest::newRow("por defecto") << qint64(50) << TextoOpcional() << "limit=50"_ba;
        QTest::newRow("historial") << qint64(30) << TextoOpcional() << "limit=30"_ba;
        QTest::newRow("órdenes") << qint64(50) << TextoOpcional(u"pendiente"_s)
                                 << "limit=50&estado=pendiente"_ba;
    }
    void consultaDelListado()
    {
        QFETCH(qint64, limite);
        QFETCH(TextoOpcional, estado);
        QFETCH(QByteArray, consulta);
        _servidor->responder("GET", "/compras/e1", Respuesta::json(Json::array()));
        // The row with the default values calls the short form, so "limit=50" proves the default
        // arguments themselves. Passing 50 explicitly would hide a change to them.
        if (limite == 50 && !estado)
            esperar(_servicio.listarCompras(u"e1"_s));
        else
            esperar(_servicio.listarCompras(u"e1"_s, limite, estado));
        // Compares the raw query, so parameter order counts and an absent state must leave out
        // "estado" altogether rather than send it empty.
        QCOMPARE(_servidor->ultima().consultaCruda, consulta);
    }

    void lectura()
    {
        const Compra c = leerUna(compraTienda());
        QCOMPARE(c.idCompra, u"c1"_s);
        QCOMPARE(c.estado, u"parcial"_s);
        QCOMPARE(c.total, 52.5 * 10 + 87 * 3);
        QCOMPARE(c.detalles.size(), 2);
        QVERIFY(c.detalles[0].pendiente());
        // 10 ordered less 4 already received leaves 6.
        QCOMPARE(c.detalles[0].cantidadPendiente(), 6);
        QCOMPARE(c.detalles[1].cantidadRecibida, 0);

        // The least a purchase may carry: a numeric id is read as text, "100.50" as a number, a
        // missing state becomes "recibida", and null details give an empty list.
        Json minima = parsearJson(R"({"id_compra": 7, "id_empresa": "e1", "id_usuario": "u1",
            "subtotal": "100.50", "total": 116.58, "detalles": null})");
        const Compra m = leerUna(minima);
        QCOMPARE(m.idCompra, u"7"_s);
        QCOMPARE(m.estado, u"recibida"_s);
        QCOMPARE(m.subtotal, 100.5);
        QVERIFY(m.detalles.isEmpty());
        QVERIFY(!m.folio && !m.referencia && !m.idProveedor && !m.fechaCompra);

        // Quantities and costs may come as numeric strings. A null received quantity counts as 0,
        // and a missing product name is shown as a dash.
        Json linea = parsearJson(R"({"id_detalle_compra": "d1", "id_compra": "c1",
            "id_producto": "p1", "cantidad": "3", "costo_unitario": "52", "subtotal": 156,
            "cantidad_recibida": null})");
        minima["detalles"] = Json::array({linea});
        const DetalleCompra d = leerUna(minima).detalles.constFirst();
        QCOMPARE(d.nombreProducto, u"—"_s);
        QCOMPARE(d.cantidad, 3);
        QCOMPARE(d.cantidadRecibida, 0);
    }

    // One unreadable value anywhere fails the whole list: a JSON pointer into the second purchase
    // and the value put there (none removes the key).
    void unValorIlegibleFallaLaLista_data()
    {
        QTest::addColumn<QString>("puntero");
        // The value is JSON source text, so quotes inside it matter: "\"\"" puts in an empty
        // string, while "{}" puts in an object.
        QTest::addColumn<TextoOpcional>("valor");
        QTest::newRow("cantidad con fracción")
            << u"/detalles/0/cantidad"_s << TextoOpcional(u"3.5"_s);
        QTest::newRow("subtotal de línea con coma")
            << u"/detalles/1/subtotal"_s << TextoOpcional(u"\"1,200\""_s);
        QTest::newRow("total vacío") << u"/total"_s << TextoOpcional(u"\"\""_s);
        QTest::newRow("sin subtotal") << u"/subtotal"_s << TextoOpcional();
        QTest::newRow("detalles no es lista") << u"/detalles"_s << TextoOpcional(u"{}"_s);
        QTest::newRow("línea no es objeto") << u"/detalles/0"_s << TextoOpcional(u"\"d1\""_s);
        QTest::newRow("sin id de compra") << u"/id_compra"_s << TextoOpcional();
        QTest::newRow("línea sin id") << u"/detalles/0/id_detalle_compra"_s << TextoOpcional();
    }
    void unValorIlegibleFallaLaLista()
    {
        QFETCH(QString, puntero);
        QFETCH(TextoOpcional, valor);
        const Json compra = conCambio(compraTienda(), puntero, valor);
        // The first purchase is left intact, so the test also shows that readable entries are not
        // returned on their own when a later one fails.
        _servidor->responder("GET", "/compras/e1",
                             Respuesta::json(Json::array({compraTienda(), compra})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.listarCompras(u"e1"_s)));
    }

    // A server time without a zone is UTC; a missing or unreadable one is no date, never "now".
    void fechaDeCompra_data()
    {
        QTest::addColumn<Json>("valor");
        QTest::addColumn<FechaOpcional>("esperada");
        const FechaOpcional diezYMedia(QDateTime(QDate(2024, 5, 1), QTime(10, 30), Qt::UTC));
        QTest::newRow("sin zona") << Json("2024-05-01T10:30:00") << diezYMedia;
        QTest::newRow("con Z") << Json("2024-05-01T10:30:00Z") << diezYMedia;
        // 04:30 at six hours behind UTC is 10:30 UTC, the same instant as the other two valid
        // rows.
        QTest::newRow("con desfase") << Json("2024-05-01T04:30:00-06:00") << diezYMedia;
        QTest::newRow("nula") << Json(nullptr) << FechaOpcional();
        QTest::newRow("ilegible") << Json("abc") << FechaOpcional();
        QTest::newRow("ausente") << Json() << FechaOpcional(); // removed below
    }
    void fechaDeCompra()
    {
        QFETCH(Json, valor);
        QFETCH(FechaOpcional, esperada);
        Json compra = compraTienda(valor);
        // Json() is a JSON null, just like the "nula" row, so only the row's name tells the two
        // apart. If the row is renamed without changing this check, the missing-key case is no
        // longer tested.
        if (QByteArray(QTest::currentDataTag()) == "ausente")
            compra.erase("fecha_compra");
        QCOMPARE(leerUna(compra).fechaCompra, esperada);
    }

    // Optional values that aren't given are left out of the body instead of being sent as null,
    // whereas dias_credito goes out even when generar_cxp is false. Only the second line has a new
    // sale price, so only that line carries precio_venta_nuevo.
    void cuerpoDeCompraDirecta_data()
    {
        QTest::addColumn<TextoOpcional>("idProveedor");
        QTest::addColumn<bool>("generarCxp");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("sin proveedor ni nota")
            << TextoOpcional() << false
            << R"({"id_empresa":"e1","generar_cxp":false,"dias_credito":30,"detalles":[)"
               R"({"id_producto":"p1","cantidad":10,"costo_unitario":52.5},)"
               R"({"id_producto":"p2","cantidad":3,"costo_unitario":87.0,)"
               R"("precio_venta_nuevo":149.9}]})"_ba;
        QTest::newRow("a crédito")
            << TextoOpcional(u"pr1"_s) << true
            << R"({"id_empresa":"e1","id_proveedor":"pr1","generar_cxp":true,"dias_credito":30,)"
               R"("detalles":[{"id_producto":"p1","cantidad":10,"costo_unitario":52.5},)"
               R"({"id_producto":"p2","cantidad":3,"costo_unitario":87.0,)"
               R"("precio_venta_nuevo":149.9}]})"_ba;
    }
    void cuerpoDeCompraDirecta()
    {
        QFETCH(TextoOpcional, idProveedor);
        QFETCH(bool, generarCxp);
        QFETCH(QByteArray, cuerpo);
        _servidor->responder("POST", "/compras", Respuesta::json(compraTienda()));
        const auto compra =
            esperar(_servicio.registrarCompra(u"e1"_s, idProveedor, {}, {}, generarCxp, 30,
                                              {{u"p1"_s, 10, 52.5}, {u"p2"_s, 3, 87, 149.9}}));
        QCOMPARE(_servidor->ultima().cuerpo, cuerpo);
        QCOMPARE(compra.idCompra, u"c1"_s);
    }

    // One prefix reply serves creating, receiving and cancelling, so the method and path have to
    // be checked from the recorded request; a wrong path under /compras/ would still get an
    // answer.
    void cuerposDeOrdenes()
    {
        _servidor->responder("*", Ruta::prefijo("/compras/"), Respuesta::json(compraTienda()));
        // The fourth value, 70.0, must not reach the body: an order line sends only product,
        // quantity and cost.
        esperar(_servicio.crearOrden(u"e1"_s, u"pr1"_s, u"COT-88"_s, {{u"p1"_s, 10, 52.5, 70.0}}));
        QCOMPARE(_servidor->ultima().ruta, u"/compras/orden"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","id_proveedor":"pr1","referencia":"COT-88",)"
                 R"("detalles":[{"id_producto":"p1","cantidad":10,"costo_unitario":52.5}]})"_ba);

        // With no lines the key is still sent, as an empty list, while the missing reference is
        // dropped.
        esperar(_servicio.crearOrden(u"e1"_s, u"pr1"_s, {}, {}));
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","id_proveedor":"pr1","detalles":[]})"_ba);

        // The quantities are what arrives now, not running totals: 6 completes d1, which already
        // had 4 of 10.
        esperar(_servicio.recibirOrden(u"c1"_s, {{u"d1"_s, 6}, {u"d2"_s, 3}}));
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/compras/c1/recibir"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"detalles":[{"id_detalle_compra":"d1","cantidad_recibida_ahora":6},)"
                 R"({"id_detalle_compra":"d2","cantidad_recibida_ahora":3}]})"_ba);

        // The slash in the id must travel as %2F. Unescaped, it would split the id into two path
        // segments and address another route.
        esperar(_servicio.cancelarOrden(u"c/1"_s));
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
        QCOMPARE(_servidor->ultima().ruta, u"/compras/c%2F1/cancelar"_s);
        QCOMPARE(_servidor->ultima().cuerpo, "{}"_ba);
    }

    // The server has recorded the purchase: an answer it cannot read is done, never a failure,
    // or the user would register the stock and the payable twice.
    void escrituraAplicadaConRespuestaIlegible_data()
    {
        QTest::addColumn<QString>("operacion");
        QTest::newRow("registrar") << u"registrar"_s;
        QTest::newRow("crear orden") << u"orden"_s;
        QTest::newRow("recibir") << u"recibir"_s;
        QTest::newRow("cancelar") << u"cancelar"_s;
    }
    void escrituraAplicadaConRespuestaIlegible()
    {
        QFETCH(QString, operacion);
        // An empty object is valid JSON but has no purchase id, so the write succeeds and only the
        // decoding fails. This prefix has no trailing slash because registrarCompra posts to
        // /compras itself.
        _servidor->responder("*", Ruta::prefijo("/compras"), Respuesta::json(Json::object()));
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::vacia());
        // A lambda, because the operation runs twice: first against the unreadable answer, then
        // against the refusal.
        auto ejecutar = [&] {
            if (operacion == u"registrar"_s)
                return _servicio.registrarCompra(u"e1"_s, {}, {}, {}, false, 0, {{u"p1"_s, 1, 10}});
            if (operacion == u"orden"_s)
                return _servicio.crearOrden(u"e1"_s, u"pr1"_s, {}, {{u"p1"_s, 1, 10}});
            if (operacion == u"recibir"_s)
                return _servicio.recibirOrden(u"c1"_s, {{u"d1"_s, 1}});
            return _servicio.cancelarOrden(u"c1"_s);
        };
        QCOMPARE(esperar(resultadoDe(ejecutar())).desenlace, DesenlaceEscritura::hechaIlegible);
        // Two requests are expected, the write and its report. The report may still be on its way
        // when the write's result is ready, so the test waits before counting.
        QVERIFY(_servidor->esperarSolicitudes(2));
        QVERIFY(_servidor->esperarRespuestas("/errores/reportar-cliente", 1));
        QVERIFY(esperarCalma()); // room for a second report, which must not come
        QCOMPARE(_servidor->cuenta("/errores/reportar-cliente"), 1);
        const Solicitud reporte = _servidor->solicitudesA("/errores/reportar-cliente").constFirst();
        QVERIFY(reporte.json && reporte.json->contains("mensaje"));

        // The opposite case: a 422 means nothing was recorded, so the same operation must now fail
        // with an error that carries the server's message.
        _servidor->responder("*", Ruta::prefijo("/compras"),
                             Respuesta::error(422, u"El proveedor no existe"_s));
        try {
            esperar(ejecutar());
            QFAIL("se esperaba un error");
        } catch (const ErrorHttp &e) {
            QVERIFY(e.causa);
            QCOMPARE(e.causa->mensaje, u"El proveedor no existe"_s);
        }
    }
};

// The class lives in a .cpp file, so its generated meta-object code has to be included here, after
// the full definition.
TOVARAL_PRUEBA_SIN_GUI(TstComprasService)
#include "tst_compras_service.moc"
