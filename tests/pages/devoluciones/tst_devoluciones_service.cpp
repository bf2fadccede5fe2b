// Returns requests against the fake server: the decoding of a return, the body of a new one and
// the list, one bad return failing it whole.
#include "con_servidor.h"
#include "core/network/network_exception.h"
#include "esperar_tarea.h"
#include "json_prueba.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The base return for these tests, complete and valid, so a row that changes one key shows the
// effect of that key alone. Its total is a JSON number, its date carries a Z and it has a single
// line.
constexpr const char *kDevolucion = R"({"id_devolucion": "dv1", "id_venta": "V1",
    "id_usuario": "u1", "estado": "completada", "folio": "DEV-0001", "folio_venta": "V-101",
    "nombre_usuario": "Ana", "motivo": "Pieza equivocada", "monto_total": 300,
    "metodo_reembolso": "tarjeta", "fecha": "2024-05-01T10:00:00Z",
    "detalles": [{"id_detalle_devolucion": "x", "id_detalle_venta": "d1", "id_producto": "p1",
                  "nombre_producto": "Balata", "cantidad": 2, "monto": 300}]})";

// The return above with `cambios` merged in; a value "<sin>" removes its key.
Json con(const QByteArray &cambios)
{
    // The text is parsed again on every call, so one row's changes never reach the next. Passing
    // "{}" gives the base return as it stands.
    return conCambios(parsearJson(QByteArray(kDevolucion)), cambios);
}

} // namespace

// QtTest runs init() and cleanup() around each test function and each data row, so every row
// starts the fake server anew and ends it, while the one service object lasts for the whole class.
class TstDevolucionesService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    DevolucionesService _servicio;

private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // Each row names the change to the base return, whether it still decodes, which field
    // decodificar() must read and that field as text. Rows that must fail leave the last two
    // empty, since the test returns before using them.
    void decodificar_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("monto numero")
            << R"({"monto_total": 150.5})"_ba << true << u"monto"_s << u"150.5"_s;
        // The text "150.50" must become a real number: QString::number() then writes it as 150.5,
        // the same as for the numeric row above.
        QTest::newRow("monto texto")
            << R"({"monto_total": "150.50"})"_ba << true << u"monto"_s << u"150.5"_s;
        QTest::newRow("sin monto")
            << R"({"monto_total": "<sin>"})"_ba << false << QString() << QString();
        QTest::newRow("monto no numerico")
            << R"({"monto_total": "n/d"})"_ba << false << QString() << QString();
        QTest::newRow("sin metodo")
            << R"({"metodo_reembolso": "<sin>"})"_ba << true << u"metodo"_s << u"efectivo"_s;
        // A null is taken like a missing key, and both fall back to cash.
        QTest::newRow("metodo nulo")
            << R"({"metodo_reembolso": null})"_ba << true << u"metodo"_s << u"efectivo"_s;
        QTest::newRow("sin folio de venta")
            << R"({"folio_venta": "<sin>"})"_ba << true << u"folioVenta"_s << u"—"_s;
        // A folio sent as a number is kept as its text and does not fail the return.
        QTest::newRow("folio de venta numerico")
            << R"({"folio_venta": 101})"_ba << true << u"folioVenta"_s << u"101"_s;
        // The reason falls back to empty text, unlike folio and user name, which are optional and
        // stay unset.
        QTest::newRow("sin motivo")
            << R"({"motivo": "<sin>"})"_ba << true << u"motivo"_s << QString();
        QTest::newRow("sin folio")
            << R"({"folio": "<sin>"})"_ba << true << u"folio"_s << u"<ninguno>"_s;
        QTest::newRow("sin usuario")
            << R"({"nombre_usuario": null})"_ba << true << u"usuario"_s << u"<ninguno>"_s;
        // A date with no zone is read as UTC, so 10:00 stays 10:00Z.
        QTest::newRow("fecha sin zona") << R"({"fecha": "2024-05-01T10:00:00"})"_ba << true
                                        << u"fecha"_s << u"2024-05-01T10:00:00Z"_s;
        // Ten o'clock at six hours behind UTC is 16:00Z. The Z also shows that the decoded date is
        // held in UTC, because Qt::ISODate would write an offset otherwise.
        QTest::newRow("fecha con desfase") << R"({"fecha": "2024-05-01T10:00:00-06:00"})"_ba << true
                                           << u"fecha"_s << u"2024-05-01T16:00:00Z"_s;
        // Never the moment of reading: an unknown date stays unknown.
        QTest::newRow("fecha ilegible")
            << R"({"fecha": "ayer"})"_ba << true << u"fecha"_s << u"<ninguno>"_s;
        QTest::newRow("sin fecha")
            << R"({"fecha": "<sin>"})"_ba << true << u"fecha"_s << u"<ninguno>"_s;
        // Missing lines mean an empty list, but lines of the wrong type, as in the next two rows,
        // fail the return.
        QTest::newRow("sin detalles")
            << R"({"detalles": "<sin>"})"_ba << true << u"lineas"_s << u"0"_s;
        QTest::newRow("detalles no lista")
            << R"({"detalles": {}})"_ba << false << QString() << QString();
        QTest::newRow("detalle no objeto")
            << R"({"detalles": [3]})"_ba << false << QString() << QString();
        // The quantity must be an integer in the JSON itself: 2.0 is a floating-point value there
        // and is refused, although it is whole.
        QTest::newRow("cantidad 2.0")
            << R"({"detalles": [{"nombre_producto": "B", "cantidad": 2.0, "monto": 1}]})"_ba
            << false << QString() << QString();
        // Digits sent as text are accepted for quantity and amount alike. The line has no ids and
        // no product name, so none of those is required, and the name becomes a dash.
        QTest::newRow("cantidad texto") << R"({"detalles": [{"cantidad": "2", "monto": "300"}]})"_ba
                                        << true << u"linea"_s << u"—|2|300"_s;
        // Name and quantity are fine here, so the missing amount alone fails the line, and with it
        // the return.
        QTest::newRow("linea sin monto")
            << R"({"detalles": [{"nombre_producto": "B", "cantidad": 2}]})"_ba << false << QString()
            << QString();
    }
    void decodificar()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(bool, valida);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        // Stays empty when fromJson() throws ErrorDecodificacion. Any other exception is not
        // caught here and fails the test.
        std::optional<Devolucion> d;
        try {
            d = Devolucion::fromJson(con(cambios));
        } catch (const ErrorDecodificacion &) {
        }
        // Compared before the early return, so a row that should fail but decodes is noticed too.
        QCOMPARE(d.has_value(), valida);
        if (!d)
            return;
        // The marker keeps an unset optional apart from an empty text, which would otherwise look
        // the same in the comparison.
        const auto opcional = [](const std::optional<QString> &t) {
            return t.value_or(u"<ninguno>"_s);
        };
        QString valor;
        if (campo == u"monto"_s)
            valor = QString::number(d->montoTotal);
        else if (campo == u"metodo"_s)
            valor = d->metodoReembolso;
        else if (campo == u"folioVenta"_s)
            valor = d->folioVenta;
        else if (campo == u"motivo"_s)
            valor = d->motivo;
        else if (campo == u"folio"_s)
            valor = opcional(d->folio);
        else if (campo == u"usuario"_s)
            valor = opcional(d->nombreUsuario);
        else if (campo == u"fecha"_s)
            valor = d->fecha ? d->fecha->toString(Qt::ISODate) : u"<ninguno>"_s;
        else if (campo == u"lineas"_s)
            valor = QString::number(d->detalles.size());
        else if (campo == u"linea"_s)
            valor = d->detalles[0].nombreProducto + u'|' +
                    QString::number(d->detalles[0].cantidad) + u'|' +
                    QString::number(d->detalles[0].monto);
        // A new name in the campo column needs its own branch above, because without one valor
        // stays empty.
        QCOMPARE(valor, esperado);
    }

    void crearEnviaLasLineas()
    {
        _servidor->responder("POST", "/devoluciones", Respuesta::json(con("{}"), 201));
        // Two lines go out while the answer holds one, so the size check below can only pass if
        // the result comes from the server's answer and not from what was sent.
        const QList<DetalleDevolucionPayload> lineas{{u"d1"_s, 2}, {u"d3"_s, 1}};
        const Devolucion d =
            esperar(_servicio.crear(lineas, u"12"_s, u"V1"_s, u"tarjeta"_s, u"Pieza equivocada"_s));
        QCOMPARE(d.folio, std::optional(u"DEV-0001"_s));
        QCOMPARE(d.detalles.size(), 1);
        const Solicitud s = _servidor->ultima();
        // The raw body is compared byte for byte, so the order of the keys, the absence of spaces,
        // the company id as text and the quantities as numbers are all part of what is checked.
        QCOMPARE(s.cuerpo, R"({"id_empresa":"12","id_venta":"V1","motivo":"Pieza equivocada",)"
                           R"("metodo_reembolso":"tarjeta","detalles":[{"id_detalle_venta":"d1",)"
                           R"("cantidad":2},{"id_detalle_venta":"d3","cantidad":1}]})"_ba);
    }

    // The server registered it: an unreadable answer fails as a decoding problem, never as a
    // request failure.
    void crearConRespuestaIlegible_data()
    {
        // Three ways to be unreadable: not JSON at all, JSON that is not an object, and an object
        // without its total.
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("texto") << "ok"_ba;
        QTest::newRow("lista") << "[]"_ba;
        QTest::newRow("sin monto") << R"({"folio": "DEV-1"})"_ba;
    }
    void crearConRespuestaIlegible()
    {
        QFETCH(QByteArray, cuerpo);
        // Status 201 and the JSON content type are the same for each row, so only the body can
        // cause the failure.
        _servidor->responder("POST", "/devoluciones",
                             Respuesta::cruda(cuerpo, "application/json", 201));
        const QList<DetalleDevolucionPayload> lineas{{u"d1"_s, 1}};
        // Becomes true for ErrorDecodificacion alone. Another exception, or none, leaves it false
        // and fails the check at the end.
        bool decodificacion = false;
        try {
            esperar(_servicio.crear(lineas, u"12"_s, u"V1"_s, u"efectivo"_s, u"x"_s));
        } catch (const ErrorDecodificacion &) {
            decodificacion = true;
        } catch (...) {
        }
        QVERIFY(decodificacion);
    }

    void listarEnElOrdenDelServidor()
    {
        // B goes before A on purpose: a client that sorted by folio would swap them.
        Json lista = Json::array({con(R"({"folio": "B"})"), con(R"({"folio": "A"})")});
        _servidor->responder("GET", "/devoluciones/12", Respuesta::json(lista));
        const QList<Devolucion> ds = esperar(_servicio.listar(u"12"_s));
        QCOMPARE(ds.size(), 2);
        QCOMPARE(ds[0].folio, std::optional(u"B"_s));
        // The company travels in the path, with no query string.
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());

        // One bad return fails the whole list.
        lista.push_back(con(R"({"monto_total": "<sin>"})"));
        // The answer is set again with three returns, two good ones and a last one without its
        // total.
        _servidor->responder("GET", "/devoluciones/12", Respuesta::json(lista));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.listar(u"12"_s)));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstDevolucionesService)
#include "tst_devoluciones_service.moc"
