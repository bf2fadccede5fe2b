// Deliveries requests against the fake server: how the four records read, and the raw bodies
// the writes send.
#include "con_servidor.h"
#include "core/network/resultado_escritura.h"
#include "esperar_tarea.h"
#include "json_prueba.h"
#include "pages/entregas/entregas_service.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each record in this file starts from this readable delivery, so a row that changes one key shows
// the effect of that key alone. It also serves as the answer to each write in cuerpos.
const Json kEntrega = Json::parse(R"({"id_entrega": "D1", "id_venta": "V1", "folio": "V-101",
    "estado": "en_camino", "total_venta": 350.5, "requiere_cobro": true, "monto_a_cobrar": 400,
    "cobrado": false, "fecha_asignacion": "2024-05-01T16:30:00Z"})");

// kEntrega with `cambios` merged in; a value "<sin>" removes its key.
Json entregaCon(const QByteArray &cambios)
{
    return conCambios(kEntrega, cambios);
}

QByteArray cuerpoDe(const Solicitud &s)
{
    return s.cuerpo;
}

} // namespace

// QTest runs init and cleanup around each data row, so the server is started and stopped per row
// while the one service object lives through the whole run. The service therefore has to keep
// working across those restarts.
class TstEntregasService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    EntregasService _servicio;

private slots:
    // When this check fails, QTest skips the test function for that row. The count of 8 requests
    // in cuerpos relies on starting here with none recorded.
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup() { _servidor.terminar(); }

    // A row holds the patch for kEntrega, whether the list should be read at all, the field to
    // look at and its expected text. Rows with valida false leave the last two empty because
    // entrega never compares them.
    void entrega_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("sin estado") << R"({"estado": "<sin>"})"_ba << true << u"estado"_s
                                    << u"por_surtir"_s;
        // An explicit null has to give the same default as a missing key.
        QTest::newRow("estado nulo") << R"({"estado": null})"_ba << true << u"estado"_s
                                     << u"por_surtir"_s;
        QTest::newRow("sin total") << R"({"total_venta": "<sin>"})"_ba << true << u"total"_s
                                   << u"0"_s;
        QTest::newRow("total texto") << R"({"total_venta": "120.5"})"_ba << true << u"total"_s
                                     << u"120.5"_s;
        // A missing total becomes 0, but one that is present and unreadable fails the reading, so
        // a bad amount can't pass for zero.
        QTest::newRow("total ilegible") << R"({"total_venta": "n/d"})"_ba << false << QString()
                                        << QString();
        QTest::newRow("monto a cobrar ilegible")
            << R"({"monto_a_cobrar": "x"})"_ba << false << QString() << QString();
        // Neither the text "true" nor the number 1 turns the charge on, and neither is an error:
        // the delivery is read with requiereCobro false.
        QTest::newRow("cobro como texto")
            << R"({"requiere_cobro": "true"})"_ba << true << u"cobro"_s << u"false"_s;
        QTest::newRow("cobro como 1") << R"({"requiere_cobro": 1})"_ba << true << u"cobro"_s
                                      << u"false"_s;
        QTest::newRow("sin fecha") << R"({"fecha_asignacion": "<sin>"})"_ba << true
                                   << u"fecha"_s << u"<ninguna>"_s;
        // Unlike amounts, a date that can't be read is dropped and the rest of the delivery
        // survives.
        QTest::newRow("fecha ilegible") << R"({"fecha_asignacion": "ayer"})"_ba << true
                                        << u"fecha"_s << u"<ninguna>"_s;
        // A time without a zone is taken as UTC: 10:00:00 comes back as 10:00:00Z, with no shift
        // from the local zone.
        QTest::newRow("fecha sin zona") << R"({"fecha_asignacion": "2024-05-01T10:00:00"})"_ba
                                        << true << u"fecha"_s << u"2024-05-01T10:00:00Z"_s;
        QTest::newRow("folio numerico") << R"({"folio": 101})"_ba << true << u"folio"_s
                                        << u"101"_s;
        // The id has no default, so a delivery without it fails the reading.
        QTest::newRow("sin id") << R"({"id_entrega": "<sin>"})"_ba << false << QString()
                                << QString();
    }

    void entrega()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(bool, valida);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        _servidor->responder("GET", "/entregas/12",
                             Respuesta::json(Json::array({entregaCon(cambios)})));
        try {
            const QList<Entrega> lista = esperar(_servicio.listar(u"12"_s));
            // This line is reached only when listar gave a result, so a row that expected a
            // failure stops here. By default QVERIFY and QCOMPARE fail by returning from the slot,
            // not by throwing, so they don't end up in the catch below.
            QVERIFY(valida);
            QCOMPARE(lista.size(), 1);
            const Entrega &e = lista.constFirst();
            QString visto;
            if (campo == u"estado"_s)
                visto = e.estado;
            else if (campo == u"total"_s)
                visto = QString::number(e.totalVenta);
            else if (campo == u"cobro"_s)
                visto = e.requiereCobro ? u"true"_s : u"false"_s;
            else if (campo == u"folio"_s)
                visto = e.folio.value_or(u"<ninguno>"_s);
            else if (campo == u"fecha"_s)
                visto = e.fechaAsignacion ? e.fechaAsignacion->toString(Qt::ISODate)
                                          : u"<ninguna>"_s;
            // A campo that no branch above knows leaves visto empty, so a new field needs its own
            // branch. QString::number keeps six significant digits: 120.5 stays "120.5", but
            // 1234567 would read "1.23457e+06".
            QCOMPARE(visto, esperado);
        } catch (const std::exception &) {
            // An error is the right outcome for rows with valida false; for the others it means
            // that a tolerated value was refused.
            QVERIFY2(!valida, "the delivery should have been read");
        }
    }

    // The summary and the pending collections: required whole numbers and amounts.
    void resumenYCobros_data()
    {
        // The route is both what the server answers on and what resumenYCobros uses to pick the
        // service call. The body is sent as written, so a row can also hold a wrong top-level
        // type.
        QTest::addColumn<QByteArray>("ruta");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<bool>("valida");
        QTest::addColumn<QString>("esperado");
        // Digits sent as text are accepted for a whole number: "4" reads as 4.
        QTest::newRow("por surtir texto")
            << "/entregas/resumen/12"_ba
            << R"({"por_surtir": "4", "en_camino": 2, "entregadas_hoy": 0})"_ba << true << u"4"_s;
        // A fraction is refused, not cut down to 4.
        QTest::newRow("por surtir decimal")
            << "/entregas/resumen/12"_ba
            << R"({"por_surtir": 4.5, "en_camino": 2, "entregadas_hoy": 0})"_ba << false
            << QString();
        // Text with a decimal point is refused even though its value is whole.
        QTest::newRow("por surtir 4.0")
            << "/entregas/resumen/12"_ba
            << R"({"por_surtir": "4.0", "en_camino": 2, "entregadas_hoy": 0})"_ba << false
            << QString();
        QTest::newRow("resumen como lista") << "/entregas/resumen/12"_ba << R"([])"_ba << false
                                            << QString();
        QTest::newRow("monto texto")
            << "/entregas/12/cobros-pendientes"_ba
            << R"([{"nombre": "Juan", "es_externo": true, "cantidad_entregas": 2,
                    "monto_total": "120.5"}])"_ba
            << true << u"120.5"_s;
        // The second record lacks monto_total and the first has one. Skipping the incomplete
        // record would return 10 and fail this row: one bad record has to fail the whole list.
        QTest::newRow("sin monto")
            << "/entregas/12/cobros-pendientes"_ba
            << R"([{"nombre": "Ana", "cantidad_entregas": 1, "monto_total": 10},
                   {"nombre": "Juan", "cantidad_entregas": 2}])"_ba
            << false << QString();
        // An object is not taken for an empty list, just as the empty list above is not taken for
        // a summary.
        QTest::newRow("cobros como objeto") << "/entregas/12/cobros-pendientes"_ba << R"({})"_ba
                                            << false << QString();
    }

    void resumenYCobros()
    {
        QFETCH(QByteArray, ruta);
        QFETCH(QByteArray, cuerpo);
        QFETCH(bool, valida);
        QFETCH(QString, esperado);
        _servidor->responder("GET", QString::fromUtf8(ruta),
                             Respuesta::cruda(cuerpo, "application/json"));
        const bool esResumen = ruta.contains("resumen");
        try {
            // constFirst needs at least one element, and on an empty list it doesn't throw. A
            // readable row for the collections route must therefore hold at least one record.
            const QString visto =
                esResumen
                    ? QString::number(esperar(_servicio.obtenerResumen(u"12"_s)).porSurtir)
                    : QString::number(
                          esperar(_servicio.obtenerCobrosPendientes(u"12"_s)).constFirst().montoTotal);
            QVERIFY(valida);
            QCOMPARE(visto, esperado);
        } catch (const std::exception &) {
            QVERIFY2(!valida, "the answer should have been read");
        }
    }

    void predicados_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("requiere");
        QTest::addColumn<bool>("cobrado");
        // One digit per action in this order, 1 for allowed: "1010" for en_camino means it can be
        // assigned and delivered, but neither started nor charged.
        QTest::addColumn<QString>("acciones"); // asignar iniciar entregar cobrar
        QTest::newRow("por surtir") << u"por_surtir"_s << false << false << u"1100"_s;
        QTest::newRow("en camino") << u"en_camino"_s << false << false << u"1010"_s;
        // Charging needs all three conditions: delivered, charge required and not yet charged. The
        // next two rows each break one of the last two and get "0000".
        QTest::newRow("entregado por cobrar") << u"entregado"_s << true << false << u"0001"_s;
        QTest::newRow("entregado cobrado") << u"entregado"_s << true << true << u"0000"_s;
        QTest::newRow("entregado sin cobro") << u"entregado"_s << false << false << u"0000"_s;
        // The charge is still required and unpaid here, yet cancelling closes every action.
        QTest::newRow("cancelada") << u"cancelada"_s << true << false << u"0000"_s;
        // A state the program doesn't know can still be assigned but allows nothing else.
        QTest::newRow("desconocido") << u"en_bodega"_s << true << false << u"1000"_s;
    }

    void predicados()
    {
        QFETCH(QString, estado);
        QFETCH(bool, requiere);
        QFETCH(bool, cobrado);
        QFETCH(QString, acciones);
        Entrega e;
        e.estado = estado;
        e.requiereCobro = requiere;
        e.cobrado = cobrado;
        const auto b = [](bool v) { return v ? u'1' : u'0'; };
        // The empty QString comes first so that each + appends a character. Without it the
        // char16_t values would be added as integers, u'1' + u'0' giving 97.
        QCOMPARE(QString() + b(e.puedeAsignar()) + b(e.puedeIniciar()) + b(e.puedeEntregar())
                     + b(e.puedeConfirmarCobro()),
                 acciones);
    }

    // What each write puts on the wire, byte for byte.
    void cuerpos()
    {
        // The writes read the delivery that comes back, so each needs a readable answer even
        // though only the requests are checked. The prefix covers all six PUT calls.
        _servidor->responderCon("PUT", Ruta::prefijo("/entregas/"),
                                [](const Solicitud &) { return Respuesta::json(kEntrega); });
        _servidor->responderCon("POST", "/entregas",
                                [](const Solicitud &) { return Respuesta::json(kEntrega); });

        // Each write is awaited before the next starts, which keeps the recorded requests in the
        // order of esperados.
        esperar(_servicio.marcarEnCamino(u"D1"_s));
        esperar(_servicio.marcarEntregado(u"D1"_s));
        esperar(_servicio.cancelar(u"D1"_s));
        // The courier goes either by id or by external name. The absent one is left out of the
        // body, not sent as null.
        esperar(_servicio.asignarRepartidor(u"D1"_s, u"U7"_s, std::nullopt));
        esperar(_servicio.asignarRepartidor(u"D1"_s, std::nullopt, u"Juan"_s));
        esperar(_servicio.confirmarCobro(u"D1"_s, u"efectivo"_s, 150.5));
        // With only the two ids set, the shipping cost and the charge flag are still sent, as 0.0
        // and false, while the unset optional fields are omitted.
        NuevaEntrega minima{.idEmpresa = u"12"_s, .idVenta = u"V1"_s};
        esperar(_servicio.crear(minima));
        NuevaEntrega completa{.idEmpresa = u"12"_s,
                              .idVenta = u"V1"_s,
                              .direccionEntrega = u"Calle 1"_s,
                              .telefonoContacto = u"555"_s,
                              .costoEnvio = 12.5,
                              .notas = u"Frágil"_s,
                              .requiereCobro = true,
                              .montoACobrar = 400.0,
                              .metodoCobroEsperado = u"tarjeta"_s};
        esperar(_servicio.crear(completa));

        const QList<Solicitud> s = _servidor->solicitudes();
        // A wrong count returns here, before the loop indexes s by the size of esperados.
        QCOMPARE(s.size(), 8);
        // The comparison is on bytes, so key order and number format count too: 400.0 must keep
        // its decimal. confirmarCobro takes the method first, but its body puts the amount first.
        const QList<QPair<QString, QByteArray>> esperados{
            {u"/entregas/D1/en-camino"_s, "{}"},
            {u"/entregas/D1/entregado"_s, "{}"},
            {u"/entregas/D1/cancelar"_s, "{}"},
            {u"/entregas/D1/asignar"_s, R"({"id_repartidor":"U7"})"},
            {u"/entregas/D1/asignar"_s, R"({"nombre_repartidor_externo":"Juan"})"},
            {u"/entregas/D1/confirmar-cobro"_s,
             R"({"monto_cobrado":150.5,"metodo_cobro":"efectivo"})"},
            {u"/entregas"_s,
             R"({"id_empresa":"12","id_venta":"V1","costo_envio":0.0,"requiere_cobro":false})"},
            {u"/entregas"_s,
             R"({"id_empresa":"12","id_venta":"V1","direccion_entrega":"Calle 1",)"
             R"("telefono_contacto":"555","costo_envio":12.5,"notas":"Frágil",)"
             R"("requiere_cobro":true,"monto_a_cobrar":400.0,"metodo_cobro_esperado":"tarjeta"})"},
        };
        for (int i = 0; i < esperados.size(); ++i) {
            QCOMPARE(s[i].ruta, esperados[i].first);
            QCOMPARE(cuerpoDe(s[i]), esperados[i].second);
        }
    }

    // The server applied the write even when its answer cannot be read: that is a decoding
    // error, never a request failure.
    void respuestaIlegible()
    {
        _servidor->responder("PUT", "/entregas/D1/confirmar-cobro",
                             Respuesta::cruda("hecho", "text/plain"));
        // resultadoDe turns the decoding error into a value, so this test needs no try block.
        const ResultadoEscritura resultado =
            esperar(resultadoDe(_servicio.confirmarCobro(u"D1"_s, u"efectivo"_s, 10)));
        QCOMPARE(resultado.desenlace, DesenlaceEscritura::hechaIlegible);
        QVERIFY(resultado.falla);
    }
};

// The class uses Q_OBJECT inside a .cpp, so the .moc include has to follow its definition.
TOVARAL_PRUEBA_SIN_GUI(TstEntregasService)
#include "tst_entregas_service.moc"
