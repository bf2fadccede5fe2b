/*
 * Checks the report service in two ways: through a test server, for paths, queries and failures,
 * and by calling the fromJson readers directly, for the rules on each value. Small builders supply
 * well-formed documents, and tests change or remove one part to see whether the reader accepts it,
 * applies a default or throws ErrorDecodificacion. The cut-reading table stores both the change
 * and the check as functions, so a row is a complete case. Times without a zone are expected to be
 * read as UTC throughout.
 */
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/network/network_exception.h"
#include "core/services/reportes_service.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <functional>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The time has no zone on purpose: the rows on time formats in lecturaCorte_data compare other
// spellings with this instant.
Json ventaCorte()
{
    return parsearJson(R"({"id_venta": "v1", "folio_display": "A-1", "hora": "2024-05-31T18:05:00",
        "nombre_cliente": "Ana", "nombre_usuario": "Luis", "total": 10, "estado": "completada",
        "metodos_pago": ["efectivo"], "productos": [{"nombre_producto": "Balata", "cantidad": 1}]})");
}

// Builds a new document on each call, so a test can damage its copy without affecting others. It
// holds exactly one sale, which is why the checks can use ventas[0].
Json corte()
{
    Json c = parsearJson(R"({"fecha": "2024-03-09", "ventas_count": 1, "ingresos_total": 10,
        "efectivo_esperado": 10, "ventas": [],
        "desglose_metodo_pago": [{"metodo_pago": "efectivo", "monto": 10, "cantidad": 1}]})");
    c["ventas"].push_back(ventaCorte());
    return c;
}

// The figures agree with each other: 100 income - 60 cost = 40 profit, a margin of 40 %.
Json utilidad()
{
    return parsearJson(R"({"fecha_inicio": "2024-05-01", "fecha_fin": "2024-05-31",
        "ingresos_totales": 100, "costo_total": 60, "utilidad_bruta": 40, "margen_pct": 40,
        "ventas_count": 3, "lineas_sin_costo": 0,
        "desglose_diario": [{"fecha": "2024-05-01", "ingresos": 100, "utilidad": 40,
                             "ventas_count": 3}]})");
}

// Joins the parsed pairs in the order they are held, giving text such as
// fecha_inicio=2024-05-01&fecha_fin=2024-05-31. Nothing is escaped again, so it suits comparisons
// and not building a URL.
QString consultaDe(const Solicitud &s)
{
    QStringList partes;
    for (const auto &[clave, valor] : s.consulta)
        partes.append(clave + u'=' + valor);
    return partes.join(u'&');
}

using Cambio = std::function<void(Json &)>;
using Comprobar = std::function<bool(const CorteCaja &)>;

} // namespace

class TstReportesService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    ReportesService _servicio;

private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // Calls each of the five reports once. The company id is the last path segment, and dates
    // travel as yyyy-MM-dd.
    void rutasYConsultas()
    {
        _servidor->responder("GET", "/reportes/corte-caja/12", Respuesta::json(corte()));
        const CorteCaja c = esperar(_servicio.obtenerCorteCaja(u"12"_s, QDate(2024, 3, 9)));
        QCOMPARE(_servidor->ultima().consultaCruda, "fecha=2024-03-09"_ba);
        QCOMPARE(c.fecha, QDate(2024, 3, 9));
        QCOMPARE(c.ventas.size(), 1);
        QCOMPARE(c.desgloseMetodoPago[0].metodoPago, u"efectivo"_s);

        // The second entry has no id or name and gives its numbers as text. It must still be read,
        // with a dash as the name and "1e3" as 1000.
        _servidor->responder("GET", "/reportes/productos-top/12", Respuesta::json(parsearJson(
            R"([{"id_producto": "p1", "nombre_producto": "Balata", "cantidad_vendida": 7,
                 "ingresos": 70}, {"cantidad_vendida": "2", "ingresos": "1e3"}])")));
        const auto top = esperar(
            _servicio.obtenerProductosTop(u"12"_s, QDate(2024, 5, 1), QDate(2024, 5, 31)));
        // The caller gives no limit, so limit=10 is the default being checked.
        QCOMPARE(_servidor->ultima().consultaCruda,
                 "fecha_inicio=2024-05-01&fecha_fin=2024-05-31&limit=10"_ba);
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[1].nombreProducto, u"—"_s);
        QCOMPARE(top[1].ingresos, 1000.0);

        _servidor->responder("GET", "/reportes/utilidad/12", Respuesta::json(utilidad()));
        const ReporteUtilidad u =
            esperar(_servicio.obtenerUtilidad(u"12"_s, QDate(2024, 5, 1), QDate(2024, 5, 31)));
        QCOMPARE(consultaDe(_servidor->ultima()), u"fecha_inicio=2024-05-01&fecha_fin=2024-05-31"_s);
        QCOMPARE(u.margenPct, std::optional<double>(40));
        QCOMPARE(u.desgloseDiario.size(), 1);

        _servidor->responder("GET", "/reportes/ventas-por-revisar/12", Respuesta::json(parsearJson(
            R"([{"id_venta": "v9", "fecha_venta": "2024-05-31T10:00:00", "total": "5.5"}])")));
        const auto revisar = esperar(_servicio.obtenerVentasPorRevisar(u"12"_s));
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());
        QCOMPARE(revisar.size(), 1);
        // Folio and user fall back to a dash, ready to display, while a missing customer stays
        // empty so the caller can tell that there was none.
        QCOMPARE(revisar[0].folioDisplay, u"—"_s);
        QCOMPARE(revisar[0].nombreUsuario, u"—"_s);
        QCOMPARE(revisar[0].nombreCliente, std::nullopt);
        QCOMPARE(revisar[0].fechaVenta, QDateTime(QDate(2024, 5, 31), QTime(10, 0), Qt::UTC));

        // Amounts may arrive as text, so "1200.50" reads as 1200.5. A percentage that is not a
        // number becomes an empty optional instead of failing the whole summary.
        _servidor->responder("GET", "/reportes/dashboard/12", Respuesta::json(parsearJson(R"({
            "fecha": "2024-05-31", "ventas_hoy": 4, "ingresos_hoy": "1200.50",
            "ingresos_ayer": 1000, "utilidad_hoy": 300, "lineas_sin_costo_hoy": 1,
            "variacion_ingresos_pct": "n/a",
            "desglose_metodo_pago_hoy": [{"metodo_pago": "tarjeta", "monto": 1200.5,
                                          "cantidad": 4}],
            "top_productos_semana": []})")));
        const DashboardResumen d = esperar(_servicio.obtenerDashboard(u"12"_s));
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());
        QCOMPARE(d.ventasHoy, 4);
        QCOMPARE(d.ingresosHoy, 1200.5);
        QCOMPARE(d.variacionIngresosPct, std::nullopt);
        QCOMPARE(d.desgloseMetodoPagoHoy.size(), 1);
        QVERIFY(d.topProductosSemana.isEmpty());
        // Five calls, five requests: none was repeated or added.
        QCOMPARE(_servidor->solicitudes().size(), 5);
    }

    // The wrong shape is a decoding failure, never a connection problem to retry or queue.
    void formaEquivocada()
    {
        // Each answer is valid JSON of the opposite kind: an array where the cut needs an object,
        // and an object where the top products need an array.
        _servidor->responder("GET", "/reportes/corte-caja/12", Respuesta::json(Json::array()));
        _servidor->responder("GET", "/reportes/productos-top/12", Respuesta::json(Json::object()));
        try {
            esperar(_servicio.obtenerCorteCaja(u"12"_s, QDate(2024, 3, 9)));
            QFAIL("se esperaba ErrorDecodificacion");
        } catch (const ErrorDecodificacion &) {
            // Needs the live exception, hence the explicit try block. A decoding error must not
            // convert into a network exception.
            QVERIFY(!networkExceptionDe(std::current_exception()));
        }
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.obtenerProductosTop(
                                     u"12"_s, QDate(2024, 5, 1), QDate(2024, 5, 31))));

        // A request failure reaches the caller as the client gave it.
        _servidor->responder("GET", "/reportes/dashboard/12", Respuesta::error(500, u"caído"_s));
        // Catches everything because the check concerns what networkExceptionDe makes of the
        // failure, not its thrown type. A 500 must be classed as servidorCaido.
        try {
            esperar(_servicio.obtenerDashboard(u"12"_s));
            QFAIL("se esperaba la falla del servidor");
        } catch (...) {
            const auto falla = networkExceptionDe(std::current_exception());
            QVERIFY(falla);
            QCOMPARE(falla->tipo, TipoErrorRed::servidorCaido);
        }
        // The failed request was sent once, so the 500 did not trigger a retry.
        QCOMPARE(_servidor->cuenta("/reportes/dashboard/12", "GET"), 1);
    }

    // One change to a well-formed cut at a time: the cut reads (and is checked) or fails whole.
    void lecturaCorte_data()
    {
        QTest::addColumn<Cambio>("cambio");
        QTest::addColumn<Comprobar>("comprobar"); // empty: the read must fail

        // A default-constructed std::function converts to false; lecturaCorte takes that as "this
        // row must throw".
        const Comprobar falla;
        const Comprobar lee = [](const CorteCaja &) { return true; };
        // Turns a change to one sale into a change to the whole cut. The function is captured by
        // value because it runs later, when the row is executed.
        const auto venta = [](std::function<void(Json &)> f) -> Cambio {
            return [f](Json &c) { f(c["ventas"][0]); };
        };
        // Only the pointer to the key is kept, so the key must outlive the table; the string
        // literals passed here do.
        const auto campo = [](const char *clave, Json valor) -> Cambio {
            return [clave, valor](Json &c) { c[clave] = valor; };
        };
        // Exact comparison is fine here: the text "199.90" and the literal 199.9 round to the same
        // double.
        const auto ingresos = [](double esperado) -> Comprobar {
            return [esperado](const CorteCaja &c) { return c.ingresosTotal == esperado; };
        };
        // The comparison is between instants, so a time given with another offset still matches if
        // it denotes 18:05 UTC.
        const Comprobar a1805 = [](const CorteCaja &c) {
            return c.ventas[0].hora == QDateTime(QDate(2024, 5, 31), QTime(18, 5), Qt::UTC);
        };
        const Comprobar sinProductos = [](const CorteCaja &c) {
            return c.ventas[0].productos.isEmpty();
        };

        // A count may be a number or text, but it must be written as an integer: "7" is read,
        // while 7.0 and "12.0" fail although their values are whole.
        QTest::newRow("conteo texto") << campo("ventas_count", "7")
                                      << Comprobar([](const CorteCaja &c) { return c.ventasCount == 7; });
        QTest::newRow("conteo 7.0") << campo("ventas_count", 7.0) << falla;
        QTest::newRow("conteo \"12.0\"") << campo("ventas_count", "12.0") << falla;
        QTest::newRow("conteo nulo") << campo("ventas_count", nullptr) << falla;
        // Amounts are more lenient than counts: decimals, surrounding blanks and exponents are
        // accepted, both spellings of 199.9 giving the same value.
        QTest::newRow("monto \"199.90\"") << campo("ingresos_total", "199.90") << ingresos(199.9);
        QTest::newRow("monto 199.9") << campo("ingresos_total", 199.9) << ingresos(199.9);
        QTest::newRow("monto con blancos") << campo("ingresos_total", " 12.5 ") << ingresos(12.5);
        QTest::newRow("monto 1e3") << campo("ingresos_total", "1e3") << ingresos(1000);
        // Amounts must be finite. The next rows try the usual words for non-finite values, and
        // then 1e400, which is beyond the largest double (about 1.8e308).
        QTest::newRow("monto nan") << campo("ingresos_total", "nan") << falla;
        QTest::newRow("monto inf") << campo("ingresos_total", "inf") << falla;
        QTest::newRow("monto Infinity") << campo("ingresos_total", "Infinity") << falla;
        QTest::newRow("monto 1e400") << campo("ingresos_total", "1e400") << falla;
        QTest::newRow("monto con coma") << campo("ingresos_total", "12,5") << falla;
        QTest::newRow("monto falta") << Cambio([](Json &c) { c.erase("ingresos_total"); }) << falla;
        // The time part is dropped with no zone conversion: 23:30 on 9 March stays 9 March, where
        // a shift could move the cut to another day.
        QTest::newRow("fecha con hora")
            << campo("fecha", "2024-03-09T23:30:00")
            << Comprobar([](const CorteCaja &c) { return c.fecha == QDate(2024, 3, 9); });
        QTest::newRow("fecha mala") << campo("fecha", "09/03/2024") << falla;
        // The format is right but February has no day 30, so matching the pattern is not enough.
        QTest::newRow("fecha imposible") << campo("fecha", "2024-02-30") << falla;
        QTest::newRow("sin desglose")
            << Cambio([](Json &c) { c.erase("desglose_metodo_pago"); }) << falla;
        QTest::newRow("ventas nulas") << campo("ventas", nullptr) << falla;
        QTest::newRow("venta no objeto")
            << Cambio([](Json &c) { c["ventas"][0] = "v1"; }) << falla;
        // A sale may lack its products, or have them as null, and then reads with an empty list.
        // The payment methods have no such default: the row without them must fail.
        QTest::newRow("sin productos") << venta([](Json &v) { v.erase("productos"); })
                                       << sinProductos;
        QTest::newRow("productos nulos") << venta([](Json &v) { v["productos"] = nullptr; })
                                         << sinProductos;
        QTest::newRow("sin métodos") << venta([](Json &v) { v.erase("metodos_pago"); }) << falla;
        // Quantities sold can be fractional, even as text, unlike the sales count.
        QTest::newRow("cantidad fraccionaria")
            << venta([](Json &v) { v["productos"][0]["cantidad"] = "1.5"; })
            << Comprobar([](const CorteCaja &c) { return c.ventas[0].productos[0].cantidad == 1.5; });
        // The change does nothing, so this row also proves that the unmodified document is
        // readable.
        QTest::newRow("hora sin zona") << Cambio([](Json &) {}) << a1805;
        QTest::newRow("hora con Z")
            << venta([](Json &v) { v["hora"] = "2024-05-31T18:05:00Z"; }) << a1805;
        // 12:05 at six hours behind UTC is 18:05 UTC, the same instant as in the two rows above.
        QTest::newRow("hora con desfase")
            << venta([](Json &v) { v["hora"] = "2024-05-31T12:05:00-06:00"; }) << a1805;
        QTest::newRow("hora mala") << venta([](Json &v) { v["hora"] = "ayer"; }) << falla;
        QTest::newRow("hora falta") << venta([](Json &v) { v.erase("hora"); }) << falla;
    }
    // Applies the row's change to a new cut and reads it directly, with no request. The empty
    // check must be tested first, because calling an empty std::function throws
    // std::bad_function_call.
    void lecturaCorte()
    {
        QFETCH(Cambio, cambio);
        QFETCH(Comprobar, comprobar);
        Json json = corte();
        cambio(json);
        if (!comprobar) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, CorteCaja::fromJson(json));
            return;
        }
        QVERIFY(comprobar(CorteCaja::fromJson(json)));
    }

    // Reads fragments with most keys missing to fix each default. The payment method 3, a number,
    // becomes the text "3" instead of being refused.
    void valoresPorOmision()
    {
        const VentaResumenCorte v = VentaResumenCorte::fromJson(parsearJson(
            R"({"hora": "2024-05-31T18:05:00", "total": 1, "metodos_pago": ["efectivo", 3]})"));
        QCOMPARE(v.folioDisplay, u"—"_s);
        QCOMPARE(v.nombreUsuario, u"—"_s);
        QCOMPARE(v.nombreCliente, std::nullopt);
        QCOMPARE(v.estado, u"completada"_s);
        QCOMPARE(v.metodosPago, (QStringList{u"efectivo"_s, u"3"_s}));
        // 18:05 UTC is 12:05 on the company's clock.
        QCOMPARE(enZona(v.hora, u"America/Mexico_City"_s).time(), QTime(12, 5));

        QCOMPARE(ProductoVendidoResumen::fromJson(parsearJson(R"({"cantidad": 2})")).nombreProducto,
                 u"—"_s);
        // A missing payment method gives an empty string, not the dash used for missing names.
        QCOMPARE(DesglosePago::fromJson(parsearJson(R"({"monto": 2, "cantidad": 1})")).metodoPago,
                 QString());
    }

    // The same optional percentage rule is checked on two reports: the profit margin and the
    // dashboard's income variation. Null, missing and unreadable values all mean "no figure",
    // which must stay distinct from zero.
    void margen_data()
    {
        QTest::addColumn<QByteArray>("valor"); // JSON text, or empty for no key
        QTest::addColumn<std::optional<double>>("esperado");
        QTest::newRow("nulo") << "null"_ba << std::optional<double>();
        QTest::newRow("falta") << QByteArray() << std::optional<double>();
        QTest::newRow("n/a") << "\"n/a\""_ba << std::optional<double>();
        QTest::newRow("texto 12.5") << "\"12.5\""_ba << std::optional<double>(12.5);
        QTest::newRow("número") << "-3.25"_ba << std::optional<double>(-3.25);
    }
    void margen()
    {
        QFETCH(QByteArray, valor);
        QFETCH(std::optional<double>, esperado);
        Json u = utilidad();
        Json d = parsearJson(R"({"ventas_hoy": 1, "ingresos_hoy": 1, "utilidad_hoy": 1,
            "lineas_sin_costo_hoy": 0, "desglose_metodo_pago_hoy": [],
            "top_productos_semana": []})");
        // Removed first so that the row with no value really tests a missing key; the dashboard
        // document is built without its own.
        u.erase("margen_pct");
        if (!valor.isEmpty()) {
            u["margen_pct"] = parsearJson(valor);
            d["variacion_ingresos_pct"] = parsearJson(valor);
        }
        QCOMPARE(ReporteUtilidad::fromJson(u).margenPct, esperado);
        QCOMPARE(DashboardResumen::fromJson(d).variacionIngresosPct, esperado);
    }

    // Lists at report level have no default: a missing one makes the read fail, so it is not
    // mistaken for a period without data.
    void listasRequeridas()
    {
        Json u = utilidad();
        u.erase("desglose_diario");
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, ReporteUtilidad::fromJson(u));
        // The same document as in margen except for top_productos_semana, so that list is what
        // causes the failure.
        Json d = parsearJson(R"({"ventas_hoy": 1, "ingresos_hoy": 1, "utilidad_hoy": 1,
            "lineas_sin_costo_hoy": 0, "desglose_metodo_pago_hoy": []})");
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, DashboardResumen::fromJson(d));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstReportesService)
#include "tst_reportes_service.moc"
