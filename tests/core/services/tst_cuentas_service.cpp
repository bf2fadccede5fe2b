// Receivable and payable requests against the fake server: the list query and the records'
// reading rules (point-only amounts, whole counts, missing dates as none), the bodies of a new
// account and of a payment on both ledgers, a write whose answer does not decode, the import
// steps, and the overdue test by the clock.
#include "con_cambio.h"
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/network/resultado_escritura.h"
#include "core/services/cuentas_service.h"
#include "core/utils/reloj.h"
#include "esperar_tarea.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::Literals::StringLiterals;

using TextoOpcional = std::optional<QString>;

namespace {

// A complete account that mixes amounts as numbers and as text, with figures that agree: 1200 less
// 150.5 paid leaves 1049.5. The failure rows spoil one value of it at a time, so it must itself
// stay readable, or those rows would pass for the wrong reason.
Json cuentaCxC()
{
    return parsearJson(R"({"id_cuenta": "a1", "id_empresa": "e1", "id_cliente": "c1",
        "id_venta": "v9", "concepto": "Venta a crédito", "monto_original": 1200,
        "monto_pagado": "150.5", "saldo": 1049.5, "estado": "parcial",
        "fecha_emision": "2024-05-01T10:00:00Z", "fecha_vencimiento": "2024-05-31T10:00:00Z",
        "notas": null, "pagos": [{"id_pago_cxc": "p1", "id_cuenta": "a1", "monto": "150.5",
        "metodo_pago": "transferencia", "referencia": "SPEI 88",
        "fecha_pago": "2024-05-03T16:00:00Z"}]})");
}

// One count and one amount come as text, so the valid case covers both forms. resumenIlegible
// starts from this same record.
Json resumenCxC()
{
    return parsearJson(R"({"total_cuentas": 4, "cartera_total": "8450.75", "vencidas": 1,
        "por_vencer_7dias": "2", "cobrado_mes": 1500})");
}

} // namespace

// Both ledgers are exercised through one fake server, told apart by the /cxc and /cxp paths. The
// checks on reading go mostly through receivables, and payables are covered where their keys or
// bodies differ.
class TstCuentasService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    CxCService _cxc;
    CxPService _cxp;

    // Serves a single account and reads it back through the real request. It can be called
    // repeatedly in one test, as lectura does, because the newer answer for the path takes the
    // place of the former.
    QList<CuentaCobrar> listar(const Json &cuenta)
    {
        _servidor->responder("GET", "/cxc/e1", Respuesta::json(Json::array({cuenta})));
        return esperar(_cxc.listarCuentas(u"e1"_s, true));
    }

private slots:
    void init() { QVERIFY(_servidor.iniciar()); }
    void cleanup()
    {
        // Drops the fixed time set by estaVencida. It is done here and not at the end of that test
        // because a failed check returns early, and cleanup still runs then.
        establecerRelojParaPruebas({});
        _servidor.terminar();
    }

    void consultaDelListado()
    {
        _servidor->responder("GET", "/cxc/e1", Respuesta::json(Json::array()));
        _servidor->responder("GET", "/cxp/e1", Respuesta::json(Json::array()));
        // The filter is written out in both cases; false is sent as a value and not expressed by
        // leaving the parameter out.
        esperar(_cxc.listarCuentas(u"e1"_s, false));
        QCOMPARE(_servidor->ultima().consultaCruda, "solo_pendientes=false"_ba);
        esperar(_cxp.listarCuentas(u"e1"_s, true));
        QCOMPARE(_servidor->ultima().ruta, u"/cxp/e1"_s);
        QCOMPARE(_servidor->ultima().consultaCruda, "solo_pendientes=true"_ba);
    }

    void lectura()
    {
        // The account is copied out because constFirst refers into a temporary list that is gone
        // after this statement.
        const CuentaCobrar c = listar(cuentaCxC()).constFirst();
        QCOMPARE(c.idCuenta, u"a1"_s);
        QCOMPARE(c.idVenta, TextoOpcional(u"v9"_s));
        QCOMPARE(c.montoPagado, 150.5);
        QCOMPARE(c.saldo, 1049.5);
        // The trailing Z must be honoured: 10:00 in the text is 10:00 UTC, not local time.
        QCOMPARE(c.fechaEmision, std::optional(QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC)));
        QCOMPARE(c.pagos.size(), 1);
        QCOMPARE(c.pagos[0].monto, 150.5);
        QCOMPARE(c.pagos[0].metodoPago, u"transferencia"_s);
        QCOMPARE(c.pagos[0].referencia, TextoOpcional(u"SPEI 88"_s));

        // What may be left out, and what it reads as: no date is ever "now".
        Json minima = parsearJson(R"({"id_cuenta": 7, "id_empresa": "e1", "id_cliente": "c1",
            "monto_original": "100", "monto_pagado": 0, "saldo": 100,
            "fecha_emision": "no es fecha", "pagos": [{"id_pago_cxc": "p1", "id_cuenta": "7",
            "monto": 10}]})");
        // The numeric id 7 becomes the text "7", and a missing state reads as "pendiente". An
        // unreadable date gives no date and does not fail the record, unlike an unreadable amount.
        const CuentaCobrar m = listar(minima).constFirst();
        QCOMPARE(m.idCuenta, u"7"_s);
        QCOMPARE(m.estado, u"pendiente"_s);
        QVERIFY(m.concepto.isEmpty());
        QVERIFY(!m.fechaEmision && !m.fechaVencimiento && !m.idVenta && !m.notas);
        // A payment without a method counts as cash, whereas its missing date and reference stay
        // empty.
        QCOMPARE(m.pagos[0].metodoPago, u"efectivo"_s);
        QVERIFY(!m.pagos[0].fechaPago && !m.pagos[0].referencia);
        // An absent payments key means no payments. A key present with the wrong type is an error,
        // as the "pagos no es lista" row shows.
        minima.erase("pagos");
        QVERIFY(listar(minima).constFirst().pagos.isEmpty());
    }

    // One unreadable value fails the whole list: a JSON pointer into the account and the value
    // put there (none removes the key).
    void unValorIlegibleFallaLaLista_data()
    {
        QTest::addColumn<QString>("puntero");
        // The value is JSON source text, so its quotes matter: "\"\"" puts in an empty string,
        // "null" puts in a JSON null, and no value removes the key.
        QTest::addColumn<TextoOpcional>("valor");
        // Any comma makes an amount unreadable. "1,200" could mean 1200 or 1.2 depending on the
        // reader, so it is refused instead of guessed.
        QTest::newRow("miles con punto") << u"/saldo"_s << TextoOpcional(u"\"1,200.00\""_s);
        QTest::newRow("miles sin punto") << u"/monto_original"_s << TextoOpcional(u"\"1,200\""_s);
        QTest::newRow("importe vacío") << u"/monto_pagado"_s << TextoOpcional(u"\"\""_s);
        // Null and absent are separate rows because both must fail: an unknown balance may not
        // turn into zero.
        QTest::newRow("importe nulo") << u"/saldo"_s << TextoOpcional(u"null"_s);
        QTest::newRow("sin saldo") << u"/saldo"_s << TextoOpcional();
        QTest::newRow("pago con coma") << u"/pagos/0/monto"_s << TextoOpcional(u"\"150,5\""_s);
        QTest::newRow("pagos no es lista") << u"/pagos"_s << TextoOpcional(u"{}"_s);
        // The account id, the customer and the payment id have no fallback, in contrast to the
        // state and the payment method.
        QTest::newRow("sin id de cuenta") << u"/id_cuenta"_s << TextoOpcional();
        QTest::newRow("sin cliente") << u"/id_cliente"_s << TextoOpcional();
        QTest::newRow("pago sin id") << u"/pagos/0/id_pago_cxc"_s << TextoOpcional();
    }
    void unValorIlegibleFallaLaLista()
    {
        QFETCH(QString, puntero);
        QFETCH(TextoOpcional, valor);
        // A sound account goes first and the spoiled one second, so skipping the bad record would
        // give a list of one and fail the test.
        _servidor->responder(
            "GET", "/cxc/e1",
            Respuesta::json(Json::array({cuentaCxC(), conCambio(cuentaCxC(), puntero, valor)})));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion,
                                 esperar(_cxc.listarCuentas(u"e1"_s, true)));
    }

    void resumen()
    {
        _servidor->responder("GET", "/cxc/resumen/e1", Respuesta::json(resumenCxC()));
        const ResumenCxC r = esperar(_cxc.obtenerResumen(u"e1"_s));
        QCOMPARE(r.carteraTotal, 8450.75);
        QCOMPARE(r.porVencer7dias, 2);

        // The payable summary has its own names for the two amounts, pasivo_total and pagado_mes,
        // so it needs its own sample instead of a changed receivable one.
        Json pasivos = parsearJson(R"({"total_cuentas": 2, "pasivo_total": 900, "vencidas": 0,
            "por_vencer_7dias": 1, "pagado_mes": "300.25"})");
        _servidor->responder("GET", "/cxp/resumen/e1", Respuesta::json(pasivos));
        const ResumenCxP p = esperar(_cxp.obtenerResumen(u"e1"_s));
        QCOMPARE(p.pasivoTotal, 900.0);
        QCOMPARE(p.pagadoMes, 300.25);
    }

    void resumenIlegible_data()
    {
        QTest::addColumn<QString>("puntero");
        QTest::addColumn<TextoOpcional>("valor");
        // A count must be written as a whole number: 3.0 is refused although its value is whole,
        // while the text "2" in the valid sample is accepted.
        QTest::newRow("cuenta con decimales") << u"/vencidas"_s << TextoOpcional(u"3.0"_s);
        QTest::newRow("sin total de cuentas") << u"/total_cuentas"_s << TextoOpcional();
        QTest::newRow("cartera con coma") << u"/cartera_total"_s << TextoOpcional(u"\"8,450\""_s);
    }
    void resumenIlegible()
    {
        QFETCH(QString, puntero);
        QFETCH(TextoOpcional, valor);
        _servidor->responder("GET", "/cxc/resumen/e1",
                             Respuesta::json(conCambio(resumenCxC(), puntero, valor)));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_cxc.obtenerResumen(u"e1"_s)));
        // The second half of each row replaces the answer with an array, which must fail as a
        // whole before any field is looked at.
        _servidor->responder("GET", "/cxc/resumen/e1", Respuesta::json(Json::array()));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_cxc.obtenerResumen(u"e1"_s)));
    }

    void cuerpos()
    {
        // The prefix serves both the creation at /cxc and the payment at /cxc/a%2F1/abonar with a
        // readable account.
        _servidor->responder("POST", Ruta::prefijo("/cxc"), Respuesta::json(cuentaCxC()));
        // Payables get an object without any field, so their writes succeed on the server but
        // cannot be decoded. That leads to error reports, which is why the reporting path needs an
        // answer too.
        _servidor->responder("POST", Ruta::prefijo("/cxp"), Respuesta::json(Json::object()));
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::vacia());

        // The whole amount 1200 must go out as 1200.0, while the credit days stay an integer.
        const auto creada = esperar(_cxc.crearCuentaCobrar(u"e1"_s, u"c1"_s, u"Llantas"_s, 1200,
                                                           30, u"Firmó pagaré"_s));
        QCOMPARE(creada.idCuenta, u"a1"_s);
        QCOMPARE(_servidor->ultima().ruta, u"/cxc"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_empresa":"e1","id_cliente":"c1","concepto":"Llantas",)"
                 R"("monto_original":1200.0,"dias_credito":30,"notas":"Firmó pagaré"})"_ba);

        // A negative term is passed on unchanged, and missing notes are left out of the body
        // instead of being sent as null.
        QCOMPARE(esperar(resultadoDe(_cxp.crearCuentaPagar(u"e1"_s, u"pr1"_s, u"Balatas"_s, 99.5,
                                                           -5, std::nullopt)))
                     .desenlace,
                 DesenlaceEscritura::hechaIlegible);
        // The "{}" answer is reported on its own; once it is in, the log's last entry is ours again.
        QTRY_COMPARE(_servidor->cuenta(Ruta("/errores/reportar-cliente")), 1);
        // The request is looked up by path because ultima() could be the error report. The count
        // of one also shows that an unreadable answer does not make the write go out again, which
        // would create a second account.
        QCOMPARE(_servidor->solicitudesA(Ruta("/cxp"), "POST").size(), 1);
        QCOMPARE(_servidor->solicitudesA(Ruta("/cxp"), "POST").constFirst().cuerpo,
                 R"({"id_empresa":"e1","id_proveedor":"pr1","concepto":"Balatas",)"
                 R"("monto_original":99.5,"dias_credito":-5})"_ba);

        // The slash in the id is encoded as %2F, and with no reference the key is absent from the
        // body.
        esperar(_cxc.registrarAbono(u"a/1"_s, u"u7"_s, u"efectivo"_s, std::nullopt, 150.5));
        QCOMPARE(_servidor->ultima().ruta, u"/cxc/a%2F1/abonar"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"id_usuario":"u7","monto":150.5,"metodo_pago":"efectivo"})"_ba);

        // Its "{}" answer is done all the same, and reported after it.
        QVERIFY(esperar(resultadoDe(
                            _cxp.registrarPago(u"cp1"_s, u"u7"_s, u"cheque"_s, u"CH-12"_s, 300)))
                    .hecha());
        // Looked up by path again, since the report of this call may already have been recorded
        // after it.
        QCOMPARE(_servidor->solicitudesA(Ruta("/cxp/cp1/pagar"), "POST").size(), 1);
        QCOMPARE(_servidor->solicitudesA(Ruta("/cxp/cp1/pagar"), "POST").constFirst().cuerpo,
                 R"({"id_usuario":"u7","monto":300.0,"metodo_pago":"cheque","referencia":"CH-12"})"_ba);
    }

    // The server applied it: a 2xx answer that does not decode is done, and reported.
    void escrituraAplicadaConRespuestaIlegible()
    {
        _servidor->responder("POST", Ruta::prefijo("/cxc"), Respuesta::json(Json::object()));
        _servidor->responder("POST", "/errores/reportar-cliente", Respuesta::vacia());
        // resultadoDe turns the decoding failure into an outcome, so the caller can tell a write
        // that was applied from one that failed and should not enter the payment again.
        const ResultadoEscritura resultado =
            esperar(resultadoDe(_cxc.registrarAbono(u"a1"_s, u"u7"_s, u"efectivo"_s, {}, 10)));
        QVERIFY(resultado.hecha());
        QVERIFY(_servidor->esperarRespuestas("/errores/reportar-cliente", 1));
        QVERIFY(esperarCalma()); // room for a second report, which must not come
        QCOMPARE(_servidor->cuenta("/errores/reportar-cliente"), 1);

        // The opposite case: with a 500 the write does not count as done, and the error reaches
        // the caller as an exception.
        _servidor->responder("POST", Ruta::prefijo("/cxc"),
                             Respuesta::error(500, u"Error interno"_s));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 esperar(_cxc.registrarAbono(u"a1"_s, u"u7"_s, u"efectivo"_s,
                                                             {}, 10)));
    }

    void importacion()
    {
        const Json vista = parsearJson(
            R"({"encabezados_archivo": ["proveedor", "monto"], "campos": [{"campo": "proveedor",
                "etiqueta": "Proveedor", "obligatorio": true, "columna_detectada": "proveedor",
                "columna_detectada_indice": 0}], "campos_obligatorios_sin_detectar": [],
                "filas_muestra": [["Frenos del Norte", "1500"]], "total_filas": 1})");
        const Json resumen = parsearJson(R"({"total_filas": 3, "cuentas_creadas": 2,
            "filas_con_error": 1, "errores": [{"fila": 3, "motivo": "Proveedor no encontrado",
            "valor_nombre": "X"}]})");
        // The import path is the beginning of the preview path, so both are registered as exact
        // paths and not as prefixes.
        _servidor->responder("POST", "/cxp/e1/importar-saldos/previsualizar",
                             Respuesta::json(vista));
        _servidor->responder("POST", "/cxp/e1/importar-saldos", Respuesta::json(resumen));

        const QByteArray archivo = "proveedor,monto\nFrenos del Norte,1500\n";
        const PrevisualizacionImportacion p =
            esperar(_cxp.previsualizarImportacionSaldos(u"e1"_s, archivo, u"saldos.csv"_s));
        QCOMPARE(p.totalFilas, 1);
        QCOMPARE(_servidor->ultima().partes.size(), 1);

        // The mapping goes from field to zero-based column: proveedor is column 0 and monto column
        // 1 of the file above.
        const ResumenImportacionSaldos r = esperar(_cxp.importarSaldosIniciales(
            u"e1"_s, archivo, u"saldos.csv"_s, {{u"proveedor"_s, 0}, {u"monto"_s, 1}}, nullptr));
        QCOMPARE(r.cuentasCreadas, 2);
        QCOMPARE(r.filasConError, 1);
        const Solicitud s = _servidor->ultima();
        QCOMPARE(s.partes.size(), 2);
        QCOMPARE(s.partes[0].datos, archivo);
        // The keys keep the order in which they were given; sorting by name would put monto first
        // and change the bytes.
        QCOMPARE(s.partes[1].datos, R"({"proveedor":0,"monto":1})"_ba);
    }

    void estaVencida_data()
    {
        QTest::addColumn<int>("segundos"); // now, from the due date
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("vencida");
        // Overdue starts strictly after the due date: one second later is true, and the exact
        // instant below is false.
        QTest::newRow("un segundo después") << 1 << u"pendiente"_s << true;
        // The stored state plays no part. A paid account past its date still reports true, and one
        // marked "vencida" reports false until the date has passed, so callers that care about
        // payment must check the state themselves.
        QTest::newRow("pagada y pasada") << 1 << u"pagada"_s << true;
        QTest::newRow("en el instante") << 0 << u"vencida"_s << false;
        QTest::newRow("antes") << -60 << u"vencida"_s << false;
    }
    void estaVencida()
    {
        QFETCH(int, segundos);
        QFETCH(QString, estado);
        QFETCH(bool, vencida);
        const QDateTime vence(QDate(2024, 5, 31), QTime(10, 0), Qt::UTC);
        // Captured by value because the clock function stays installed until cleanup, after these
        // locals are gone.
        establecerRelojParaPruebas([=] { return vence.addSecs(segundos); });
        CuentaCobrar c;
        c.estado = estado;
        // Without a due date an account is not overdue, whatever its state. This must be checked
        // before the date is assigned.
        QVERIFY(!c.estaVencida());
        c.fechaVencimiento = vence;
        QCOMPARE(c.estaVencida(), vencida);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstCuentasService)
#include "tst_cuentas_service.moc"
