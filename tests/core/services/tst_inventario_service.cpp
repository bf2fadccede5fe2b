/*
 * These tests drive the inventory service against a fake HTTP server and check both directions:
 * the query string or body the service sends, and how it turns the JSON answers into typed results
 * or errors. A slot registers an answer for a route, runs the service call to its end through
 * esperar, then inspects the result and the last request the server saw. The server is started and
 * stopped around each test, while one service instance is shared by them all. The answer must be
 * registered before the call that needs it.
 */
#include "con_cambio.h"
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/network/resultado_escritura.h"
#include "core/services/inventario_service.h"
#include "esperar_tarea.h"
#include "inventario_prueba.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

using TextoOpcional = std::optional<QString>;

// The fixture object is reached with a dot to start and stop it, and with an arrow to script the
// fake server and query what it received.
class TstInventarioService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    // This is built along with the test object, before init() first starts the server, and it
    // lives on through each restart.
    InventarioService _servicio;

    // One product for each alert level, with stock and minimum 0 of 6, 1 of 5 and 3 of 4. The
    // order matters: tests address the entries by index, so p4 is index 0 and p2 is index 1.
    Json alertasTienda()
    {
        return alertasJson(
            Json::array({alertaJson(u"p4"_s, u"Anticongelante 50/50 galón"_s, 0, 6, u"sin_stock"_s),
                         alertaJson(u"p2"_s, u"Filtro de aceite"_s, 1, 5, u"critico"_s),
                         alertaJson(u"p6"_s, u"Amortiguador trasero"_s, 3, 4, u"bajo"_s)}));
    }

private slots:
    // Qt Test runs init() before each test function and each data row, and skips that test if the
    // check here fails, so no test runs without a server.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // Checks the figures of a normal answer, then the effect of the optional refresh argument on
    // the query.
    void alertasYRefrescar()
    {
        _servidor->responder("GET", "/inventario/e1/alertas-stock",
                             Respuesta::json(alertasTienda()));
        const ResultadoAlertas r = esperar(_servicio.obtenerAlertasStock(u"e1"_s));
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());
        QCOMPARE(r.resumen.totalAlertas, 3);
        QCOMPARE(r.resumen.sinStock, 1);
        // The shortage is the minimum less the stock, priced at 87.0 a unit: 6 - 0, 5 - 1 and 4 -
        // 3 give 11 units, or 957.0.
        QCOMPARE(r.resumen.valorFaltante, 6 * 87.0 + 4 * 87.0 + 1 * 87.0);
        QCOMPARE(r.alertas.size(), 3);
        QCOMPARE(r.alertas[1].idProducto, u"p2"_s);
        QCOMPARE(r.alertas[1].nivelAlerta, u"critico"_s);
        // Only the aisle and the shelf show up here; a level that is not known leaves no trailing
        // separator.
        QCOMPARE(r.alertas[1].ubicacionCompleta(), TextoOpcional(u"Pasillo A / Anaquel 2"_s));

        // An explicit false sends the same bare query as leaving the argument out; refrescar=false
        // is never put on the wire, and only true adds the parameter.
        esperar(_servicio.obtenerAlertasStock(u"e1"_s, false));
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());
        esperar(_servicio.obtenerAlertasStock(u"e1"_s, true));
        QCOMPARE(_servidor->ultima().consultaCruda, "refrescar=true"_ba);
    }

    // Each row changes the answer in one place: a path into it and the value put there (a
    // missing value removes the key).
    void lecturaDeAlertas_data()
    {
        QTest::addColumn<QString>("puntero");
        // The value is JSON text, not a plain string: "\"3\"" puts the string "3" in the answer,
        // while "3.0" puts a number and "null" a JSON null.
        QTest::addColumn<TextoOpcional>("valor");
        QTest::addColumn<bool>("falla");
        QTest::newRow("critico como texto")
            << u"/resumen/critico"_s << TextoOpcional(u"\"3\""_s) << false;
        // A count may arrive as text but not as a fractional number: "3" is read as 3, yet 3.0 is
        // refused even though its value is whole.
        QTest::newRow("total con fracción")
            << u"/resumen/total_alertas"_s << TextoOpcional(u"3.0"_s) << true;
        QTest::newRow("valor faltante nulo")
            << u"/resumen/valor_faltante"_s << TextoOpcional(u"null"_s) << false;
        // The minimum stock has no fallback, so one alert without it makes the whole answer fail
        // instead of being dropped from the list.
        QTest::newRow("sin stock mínimo")
            << u"/alertas/0/stock_minimo"_s << TextoOpcional() << true;
        QTest::newRow("sin nivel") << u"/alertas/0/nivel_alerta"_s << TextoOpcional() << false;
        QTest::newRow("sin id") << u"/alertas/0/id_producto"_s << TextoOpcional() << false;
        QTest::newRow("sin resumen") << u"/resumen"_s << TextoOpcional() << true;
        QTest::newRow("alertas no es lista") << u"/alertas"_s << TextoOpcional(u"{}"_s) << true;
        QTest::newRow("una alerta no es objeto")
            << u"/alertas/1"_s << TextoOpcional(u"\"p2\""_s) << true;
    }
    // Applies the row's change to an otherwise good answer, so a failure can be put down to that
    // single change.
    void lecturaDeAlertas()
    {
        QFETCH(QString, puntero);
        QFETCH(TextoOpcional, valor);
        QFETCH(bool, falla);
        _servidor->responder("GET", "/inventario/e1/alertas-stock",
                             Respuesta::json(conCambio(alertasTienda(), puntero, valor)));
        // A failing row ends here, because there is no result to look at.
        if (falla) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     esperar(_servicio.obtenerAlertasStock(u"e1"_s)));
            return;
        }
        const ResultadoAlertas r = esperar(_servicio.obtenerAlertasStock(u"e1"_s));
        // Each row that must succeed has its own check below, chosen by its path. A new succeeding
        // row without such a check would prove only that reading does not throw.
        if (puntero == u"/resumen/critico"_s)
            QCOMPARE(r.resumen.critico, 3);
        if (puntero == u"/resumen/valor_faltante"_s)
            QCOMPARE(r.resumen.valorFaltante, 0.0);
        // The unchanged entry has the level sin_stock, so bajo can only come from the fallback for
        // a missing level.
        if (puntero == u"/alertas/0/nivel_alerta"_s)
            QCOMPARE(r.alertas[0].nivelAlerta, u"bajo"_s);
        // A missing product id does not fail: it is read as the four-letter text "null", not as an
        // empty string.
        if (puntero == u"/alertas/0/id_producto"_s)
            QCOMPARE(r.alertas[0].idProducto, u"null"_s);
    }

    // An absent part is skipped, but an empty one still counts as present: an empty aisle gives
    // "Pasillo " with its trailing space. With no part at all the result is an empty optional, not
    // an empty string.
    void ubicacionCompleta_data()
    {
        QTest::addColumn<TextoOpcional>("pasillo");
        QTest::addColumn<TextoOpcional>("anaquel");
        QTest::addColumn<TextoOpcional>("nivel");
        QTest::addColumn<TextoOpcional>("esperada");
        QTest::newRow("pasillo vacío") << TextoOpcional(u""_s) << TextoOpcional() << TextoOpcional()
                                       << TextoOpcional(u"Pasillo "_s);
        QTest::newRow("anaquel y nivel")
            << TextoOpcional() << TextoOpcional(u"4"_s) << TextoOpcional(u"3"_s)
            << TextoOpcional(u"Anaquel 4 / Nivel 3"_s);
        QTest::newRow("ninguna") << TextoOpcional() << TextoOpcional() << TextoOpcional()
                                 << TextoOpcional();
    }
    void ubicacionCompleta()
    {
        QFETCH(TextoOpcional, pasillo);
        QFETCH(TextoOpcional, anaquel);
        QFETCH(TextoOpcional, nivel);
        QFETCH(TextoOpcional, esperada);
        Json json = alertaJson(u"p1"_s, u"Bujía"_s, 1, 4, u"critico"_s);
        // All three keys are overwritten, even for absent values, because the sample alert comes
        // with an aisle and a shelf of its own that would leak into the expected text.
        json["ubicacion_pasillo"] = jsonDe(pasillo);
        json["ubicacion_anaquel"] = jsonDe(anaquel);
        json["ubicacion_nivel"] = jsonDe(nivel);
        QCOMPARE(AlertaStock::fromJson(json).ubicacionCompleta(), esperada);
    }

    // Covers the three states of the last sale date: a valid one, a null and a text that is not a
    // date. The last two both give an empty optional, so a bad date costs the date but not the
    // product.
    void inventarioMuerto()
    {
        Json lista = Json::array({sinMovimientoJson(u"p6"_s, u"Amortiguador"_s, 6, 184),
                                  sinMovimientoJson(u"p9"_s, u"Faro"_s, 2, 400, nullptr),
                                  sinMovimientoJson(u"p10"_s, u"Espejo"_s, 1, 90, "ayer")});
        _servidor->responder("GET", "/inventario/e1/sin-movimiento", Respuesta::json(lista));
        const auto productos = esperar(_servicio.obtenerInventarioMuerto(u"e1"_s, 90));
        QCOMPARE(_servidor->ultima().consultaCruda, "dias=90"_ba);
        QCOMPARE(productos.size(), 3);
        QCOMPARE(productos[0].ultimaVenta,
                 std::optional(QDateTime(QDate(2024, 1, 15), QTime(18, 20), Qt::UTC)));
        QVERIFY(!productos[1].ultimaVenta);
        QVERIFY(!productos[2].ultimaVenta);
        QCOMPARE(productos[0].diasSinMovimiento, 184);

        // The sale price, unlike the last sale date, is required: removing it from the second
        // product alone makes the whole list fail.
        lista[1].erase("precio_venta");
        _servidor->responder("GET", "/inventario/e1/sin-movimiento", Respuesta::json(lista));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerInventarioMuerto(u"e1"_s, 90)));
    }

    // The days come first, then the product and then the type, and an absent filter leaves out its
    // parameter entirely. The product "p 1" shows the encoding, as its space must travel as %20.
    void consultaDeMovimientos_data()
    {
        QTest::addColumn<TextoOpcional>("idProducto");
        QTest::addColumn<TextoOpcional>("tipo");
        QTest::addColumn<QByteArray>("consulta");
        QTest::newRow("solo días") << TextoOpcional() << TextoOpcional() << "dias=30"_ba;
        QTest::newRow("con producto")
            << TextoOpcional(u"p 1"_s) << TextoOpcional() << "dias=30&id_producto=p%201"_ba;
        QTest::newRow("con tipo") << TextoOpcional() << TextoOpcional(u"ajuste"_s)
                                  << "dias=30&tipo=ajuste"_ba;
        QTest::newRow("ambos") << TextoOpcional(u"p1"_s) << TextoOpcional(u"salida"_s)
                               << "dias=30&id_producto=p1&tipo=salida"_ba;
    }
    void consultaDeMovimientos()
    {
        QFETCH(TextoOpcional, idProducto);
        QFETCH(TextoOpcional, tipo);
        QFETCH(QByteArray, consulta);
        // An empty list is a valid answer and gives an empty result, so this test can look at the
        // query alone.
        _servidor->responder("GET", "/inventario/e1/movimientos", Respuesta::json(Json::array()));
        QVERIFY(esperar(_servicio.obtenerMovimientos(u"e1"_s, 30, idProducto, tipo)).isEmpty());
        QCOMPARE(_servidor->ultima().consultaCruda, consulta);
    }

    // The second movement carries a time without a zone, which must be read as UTC: both entries
    // then name the same instant, 16:00 UTC. A local reading would differ on any machine outside
    // UTC.
    void fechaDeMovimientos()
    {
        Json lista =
            Json::array({movimientoJson(u"m1"_s, u"p1"_s, u"entrada"_s, 12),
                         movimientoJson(u"m2"_s, u"p1"_s, u"ajuste"_s, -2, "2024-05-01T16:00:00")});
        _servidor->responder("GET", "/inventario/e1/movimientos", Respuesta::json(lista));
        const auto movimientos = esperar(_servicio.obtenerMovimientos(u"e1"_s, 30));
        const QDateTime esperada(QDate(2024, 5, 1), QTime(16, 0), Qt::UTC);
        QCOMPARE(movimientos[0].fechaMovimiento, esperada);
        QCOMPARE(movimientos[1].fechaMovimiento, esperada);
        QCOMPARE(movimientos[1].cantidad, -2);
        QCOMPARE(movimientos[1].observaciones, TextoOpcional(u"Conteo físico"_s));

        // A movement without its date is an error, in contrast to the last sale date of a product,
        // which may be missing.
        lista[1].erase("fecha_movimiento");
        _servidor->responder("GET", "/inventario/e1/movimientos", Respuesta::json(lista));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerMovimientos(u"e1"_s, 30)));
    }

    // Zero is a legal new stock and must be sent as 0, not left out.
    void ajuste()
    {
        _servidor->responder("POST", "/inventario/ajuste",
                             Respuesta::json(movimientoJson(u"m9"_s, u"p1"_s, u"ajuste"_s, -5)));
        const auto movimiento = esperar(_servicio.registrarAjuste(u"e1"_s, u"p1"_s, u"Merma"_s, 0));
        // The body is compared byte by byte, so the order of the keys counts too. Note that the
        // call takes the reason before the stock, whereas the body has them the other way round.
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","id_producto":"p1","nuevo_stock":0,"motivo":"Merma"})"_ba);
        QCOMPARE(movimiento.idMovimiento, u"m9"_s);
    }

    // The server has recorded the adjustment: an answer it cannot read is done and reported,
    // so nobody is invited to record it again.
    void ajusteAplicadoConRespuestaIlegible()
    {
        // An empty object is valid JSON with a success status but lacks the movement's fields, so
        // the request succeeds and only the decoding fails.
        _servidor->responder("POST", "/inventario/ajuste", Respuesta::json(Json::object()));
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::vacia());
        const ResultadoEscritura resultado =
            esperar(resultadoDe(_servicio.registrarAjuste(u"e1"_s, u"p1"_s, u"Conteo"_s, 7)));
        QCOMPARE(resultado.desenlace, DesenlaceEscritura::hechaIlegible);
        // Two requests are expected, the adjustment and the error report. The wait comes before
        // the count because the report may reach the server after the result is already known.
        QVERIFY(_servidor->esperarSolicitudes(2));
        QCOMPARE(_servidor->cuenta("/errores/reportar-cliente"), 1);

        // A refusal by the server is a different case: nothing was recorded, so the error goes to
        // the caller. The call is made without resultadoDe here, which lets the exception through.
        _servidor->responder("POST", "/inventario/ajuste",
                             Respuesta::error(422, u"El producto no existe"_s));
        QVERIFY_THROWS_EXCEPTION(ErrorHttp,
                                 esperar(_servicio.registrarAjuste(u"e1"_s, u"p1"_s, u"x"_s, 7)));
    }
};

// Q_OBJECT is used inside a .cpp file, so the moc output has to be included after the class is
// complete, as is done below.
TOVARAL_PRUEBA_SIN_GUI(TstInventarioService)
#include "tst_inventario_service.moc"
