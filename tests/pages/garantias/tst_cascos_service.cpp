// Core charge requests against the fake server: how charges, counters and product settings are
// read, and the exact paths, queries and bodies each request sends.
#include "con_servidor.h"
#include "core/network/network_exception.h"
#include "core/utils/fechas.h"
#include "esperar_tarea.h"
#include "json_prueba.h"
#include "pages/garantias/garantias_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// `base` with `cambios` merged in; a value "<sin>" removes its key.
Json con(const char *base, const QByteArray &cambios)
{
    // The base text is parsed again on each call, so what one row changes or removes never reaches
    // the next; "{}" as `cambios` gives the base as it stands.
    return conCambios(parsearJson(QByteArray(base)), cambios);
}

// A complete charge, from which each row alters one field. Its state is "devuelto", not the
// fallback "pendiente", so a row that expects "pendiente" can't pass by reading the base value.
constexpr const char *kCasco = R"({"id_casco": "K1", "id_venta": "V1", "id_producto": "P1",
    "nombre_producto": "Acumulador 12V", "nombre_cliente": "Taller Ruiz", "monto": 150,
    "estado": "devuelto", "fecha_cobro": "2024-05-01T16:30:00Z"})";
// The liability is text on purpose of the check: every readable row of `resumen` compares it with
// the number 450.5, so the text form is covered without a row of its own.
constexpr const char *kResumen = R"({"total_pendientes": 3, "pasivo_pendiente": "450.5",
    "devueltos_mes": 2, "perdidos_mes": 1})";
constexpr const char *kConfig = R"({"id_producto": "P1", "nombre": "Acumulador", "sku": "AC-1",
    "marca": "BOSCH", "precio_venta": 2100, "requiere_casco": true, "monto_casco": 150})";

} // namespace

// Qt Test runs each `_data` slot first, then the slot of the same name once per row. A row scripts
// the fake server's answer, waits for the service call with `esperar`, and compares either the
// value read or the request the server recorded.
class TstCascosService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    // One service serves the whole run, while the server is started and ended around every row.
    CascosService _servicio;

private slots:
    void initTestCase() { establecerZonaHorariaActiva(u"America/Mexico_City"_s); }
    // Runs before every data row, not just once per slot. If the server doesn't start, QVERIFY
    // fails here and Qt Test skips the body of that row.
    void init() { QVERIFY(_servidor.iniciar()); }
    // Also runs when a row failed, since a failed QCOMPARE only returns from the test slot.
    void cleanup() { _servidor.terminar(); }

    void casco_data()
    {
        // `campo` names the one field a row looks at, and `esperado` is text so that a single
        // column serves states, amounts and dates.
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin estado") << R"({"estado": "<sin>"})"_ba << u"estado"_s
                                    << u"pendiente"_s;
        QTest::newRow("estado nulo") << R"({"estado": null})"_ba << u"estado"_s << u"pendiente"_s;
        QTest::newRow("monto texto") << R"({"monto": "150.5"})"_ba << u"monto"_s << u"150.5"_s;
        // Unknown stays unknown: it must never read as the moment of reading.
        QTest::newRow("sin fecha") << R"({"fecha_cobro": "<sin>"})"_ba << u"fecha"_s
                                   << u"<ninguna>"_s;
        // An unreadable date leaves the charge without one but doesn't reject it, unlike a missing
        // amount, which fails the list.
        QTest::newRow("fecha ilegible") << R"({"fecha_cobro": "ayer"})"_ba << u"fecha"_s
                                        << u"<ninguna>"_s;
        // A null customer must arrive as an empty optional: an empty string would come out as ""
        // and not match.
        QTest::newRow("mostrador") << R"({"nombre_cliente": null})"_ba << u"cliente"_s
                                   << u"<ninguno>"_s;
        QTest::newRow("sin producto") << R"({"nombre_producto": "<sin>"})"_ba << u"producto"_s
                                      << u"—"_s;
    }
    void casco()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        _servidor->responder("GET", "/cascos/E1", Respuesta::json(Json::array({con(kCasco, cambios)})));
        const QList<Casco> lista = esperar(_servicio.listar(u"E1"_s, u"devuelto"_s));
        // A mismatch returns from the slot, so `lista[0]` is only reached when there is an
        // element.
        QCOMPARE(lista.size(), 1);
        const Casco &c = lista[0];
        QString obtenido;
        // A misspelt `campo` matches no branch and leaves `obtenido` empty, which fails the row
        // because no row expects empty text.
        if (campo == u"estado")
            obtenido = c.estado;
        else if (campo == u"monto")
            obtenido = QString::number(c.monto);
        else if (campo == u"fecha")
            obtenido = c.fechaCobro ? c.fechaCobro->toString(Qt::ISODate) : u"<ninguna>"_s;
        else if (campo == u"cliente")
            obtenido = c.nombreCliente.value_or(u"<ninguno>"_s);
        else if (campo == u"producto")
            obtenido = c.nombreProducto;
        QCOMPARE(obtenido, esperado);
    }

    void cascoSinMontoFallaLaLista()
    {
        // The good charge comes first, so the test shows that one unreadable entry discards those
        // already read instead of giving a shorter list.
        _servidor->responder("GET", "/cascos/E1",
                             Respuesta::json(Json::array({con(kCasco, "{}"),
                                                          con(kCasco, R"({"monto": "<sin>"})")})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_servicio.listar(u"E1"_s, u"pendiente"_s)));
    }

    void resumen_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<qint64>("pendientes"); // -1: unreadable
        QTest::newRow("entero") << "{}"_ba << qint64(3);
        QTest::newRow("texto") << R"({"total_pendientes": "3"})"_ba << qint64(3);
        // 3.0 is a floating-point number in JSON and is refused as a count, although the text "3"
        // in the row above is accepted.
        QTest::newRow("decimal") << R"({"total_pendientes": 3.0})"_ba << qint64(-1);
        // A missing counter is an error; it isn't taken as 0.
        QTest::newRow("sin perdidos_mes") << R"({"perdidos_mes": "<sin>"})"_ba << qint64(-1);
        QTest::newRow("pasivo no numerico") << R"({"pasivo_pendiente": "n/d"})"_ba << qint64(-1);
    }
    void resumen()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(qint64, pendientes);
        _servidor->responder("GET", "/cascos/resumen/E1",
                             Respuesta::json(con(kResumen, cambios)));
        if (pendientes < 0) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                     esperar(_servicio.obtenerResumen(u"E1"_s)));
            return;
        }
        const ResumenCascos r = esperar(_servicio.obtenerResumen(u"E1"_s));
        QCOMPARE(r.totalPendientes, pendientes);
        QCOMPARE(r.pasivoPendiente, 450.5);
        QCOMPARE(r.perdidosMes, 1);
    }

    void config_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<bool>("requiere");
        QTest::addColumn<double>("monto"); // -1: the whole list is unreadable
        QTest::newRow("completo") << "{}"_ba << true << 150.0;
        QTest::newRow("monto texto") << R"({"monto_casco": "150.5"})"_ba << true << 150.5;
        // Here a missing or null amount reads as 0, while in a charge a missing `monto` is an
        // error.
        QTest::newRow("sin monto") << R"({"monto_casco": "<sin>"})"_ba << true << 0.0;
        QTest::newRow("monto nulo") << R"({"monto_casco": null})"_ba << true << 0.0;
        // Only the type differs from the base, yet the text "true" reads as false, without an
        // error; the amount stays 150 even so.
        QTest::newRow("requiere texto") << R"({"requiere_casco": "true"})"_ba << false << 150.0;
        QTest::newRow("sin precio") << R"({"precio_venta": "<sin>"})"_ba << true << -1.0;
    }
    void config()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(bool, requiere);
        QFETCH(double, monto);
        // The first product is intact and the second carries the change, so the checks look at
        // `lista[1]`; in the "sin precio" row the intact one doesn't save the list.
        _servidor->responder("GET", "/cascos/config/E1",
                             Respuesta::json(Json::array({con(kConfig, "{}"),
                                                          con(kConfig, cambios)})));
        if (monto < 0) {
            QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.obtenerConfig(u"E1"_s)));
            return;
        }
        const QList<ProductoCascoConfig> lista = esperar(_servicio.obtenerConfig(u"E1"_s));
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[1].requiereCasco, requiere);
        QCOMPARE(lista[1].montoCasco, monto);
        QCOMPARE(lista[1].marca.value_or(QString()), u"BOSCH"_s);
        QCOMPARE(_servidor->ultima().consultaCruda, "solo_activos=false"_ba);
    }

    void pedidos_data()
    {
        // Selects the case of the switch in `pedidos`; the other columns are what the server must
        // have received.
        QTest::addColumn<int>("pedido");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QString>("ruta");
        QTest::addColumn<QByteArray>("consulta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("listar devuelto") << 0 << "GET"_ba << u"/cascos/E1"_s
                                         << "estado=devuelto"_ba << ""_ba;
        // The body is compared byte for byte, so key order counts. `cobrar` takes the product
        // before the sale but the body has the sale first; distinct ids, P1 and V1, would reveal a
        // swap.
        QTest::newRow("cobrar") << 1 << "POST"_ba << u"/cascos"_s << ""_ba
                                << R"({"id_empresa":"E1","id_venta":"V1","id_producto":"P1","monto":150.5})"_ba;
        // The body is an empty JSON object, not an empty body.
        QTest::newRow("devolver") << 2 << "PUT"_ba << u"/cascos/K1/devolver"_s << ""_ba
                                  << "{}"_ba;
        QTest::newRow("perdido") << 3 << "PUT"_ba << u"/cascos/K1/marcar-perdido"_s << ""_ba
                                 << "{}"_ba;
        // The call passes the integer 150 and the body carries 150.0, since the amount is sent as
        // a floating-point number.
        QTest::newRow("configurar") << 4 << "PUT"_ba << u"/cascos/config/P1"_s << ""_ba
                                    << R"({"requiere_casco":false,"monto_casco":150.0})"_ba;
    }
    void pedidos()
    {
        QFETCH(int, pedido);
        QFETCH(QByteArray, metodo);
        QFETCH(QString, ruta);
        QFETCH(QByteArray, consulta);
        QFETCH(QByteArray, cuerpo);
        // The newest matching script answers: the broad one first.
        _servidor->responder("*", Ruta::prefijo("/cascos"), Respuesta::json(con(kCasco, "{}")));
        // The broad prefix also matches this path and would answer with a charge where a product
        // setting is expected.
        _servidor->responder("*", Ruta::prefijo("/cascos/config/"),
                             Respuesta::json(con(kConfig, "{}")));
        // `listar` reads an array, so it needs its own answer in place of the single charge above.
        _servidor->responder("GET", "/cascos/E1", Respuesta::json(Json::array()));
        switch (pedido) {
        case 0: esperar(_servicio.listar(u"E1"_s, u"devuelto"_s)); break;
        case 1: esperar(_servicio.cobrar(u"E1"_s, u"P1"_s, u"V1"_s, 150.5)); break;
        case 2: esperar(_servicio.devolver(u"K1"_s)); break;
        case 3: esperar(_servicio.marcarPerdido(u"K1"_s)); break;
        case 4: esperar(_servicio.actualizarConfig(u"P1"_s, false, 150)); break;
        }
        // Each case waits for its call to finish, so the last request recorded is the one under
        // test.
        const Solicitud s = _servidor->ultima();
        QCOMPARE(s.metodo, metodo);
        QCOMPARE(s.ruta, ruta);
        QCOMPARE(s.consultaCruda, consulta);
        QCOMPARE(s.cuerpo, cuerpo);
    }
};

// The class has Q_OBJECT and is defined in a .cpp, so the moc output has to be included after it.
TOVARAL_PRUEBA(TstCascosService)
#include "tst_cascos_service.moc"
