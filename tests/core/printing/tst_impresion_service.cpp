/*
 * Checks how sale JSON becomes receipt data and how the printing service talks to the server. Two
 * of the tests parse JSON into a sale model, turn that into ReciboData and compare field by field.
 * The others start a local fake server, hand its URL to an isolated environment, register an
 * answer by method and path, and then call the service. Both steps must come before the call.
 * esperar waits for the task and lets its exception through, so failures are tested as plain C++
 * exceptions.
 */
#include "core/models/venta_creada.h"
#include "core/models/venta_lookup.h"
#include "core/network/api_service.h"
#include "core/printing/impresion_service.h"
#include "core/printing/recibo_data.h"
#include "core/utils/json.h"

#include "entorno_pruebas.h"
#include "esperar_tarea.h"
#include "servidor_falso.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace tvx::test;

class TstImpresionService : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a folio, a sale id and the text the receipt should show. A folio of 57 gives
    // "Venta #57". With a null folio the text is "VTA-" and the start of the id in capitals, so
    // 9c0ffee1-aaaa-bbbb gives VTA-9C0FFEE1; a short id such as ab12 is used whole.
    void desdeVentaCreada_data()
    {
        // The folio is held as JSON text rather than as a number, so that a row can also carry the
        // literal null.
        QTest::addColumn<QByteArray>("folio");
        QTest::addColumn<QString>("idVenta");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("con folio")
            << QByteArray("57") << QStringLiteral("9c0ffee1-aaaa") << QStringLiteral("Venta #57");
        QTest::newRow("sin folio") << QByteArray("null") << QStringLiteral("9c0ffee1-aaaa-bbbb")
                                   << QStringLiteral("VTA-9C0FFEE1");
        QTest::newRow("id corto") << QByteArray("null") << QStringLiteral("ab12")
                                  << QStringLiteral("VTA-AB12");
    }
    void desdeVentaCreada()
    {
        QFETCH(QByteArray, folio);
        QFETCH(QString, idVenta);
        QFETCH(QString, esperado);
        // The discount comes as a string and the other amounts as numbers, and both forms must be
        // read. The amounts agree: 1234.50 less 34.50 is 1200, paid as 700 and 500, and 800 handed
        // over for 700 leaves 100. The single line adds up to 900.5, not to the subtotal, so a
        // subtotal summed from the lines would fail here.
        Json json = parsearJson(
            "{\"id_venta\": \"x\", \"nombre_nivel_precio\": \"Mayoreo\", \"subtotal\": 1234.5,"
            " \"descuento_total\": \"34.50\", \"total\": 1200, \"cambio_total\": 100,"
            " \"fecha_venta\": \"2025-03-05T15:07:00\","
            " \"detalles\": [{\"nombre_producto\": \"Balata\", \"cantidad\": 2,"
            "   \"precio_unitario\": 450.25, \"subtotal\": 900.5}],"
            " \"pagos\": [{\"metodo_pago\": \"efectivo\", \"monto\": 700, \"monto_recibido\": 800},"
            "   {\"metodo_pago\": \"tarjeta\", \"monto\": 500}]}");
        // The row's values go in last: the folio is added and the placeholder id is overwritten.
        json["folio"] = parsearJson(folio);
        json["id_venta"] = idVenta.toStdString();
        // The customer and the attendant are not in this JSON; the caller passes them in.
        const ReciboData r = ReciboData::desdeVentaCreada(
            VentaCreada::fromJson(json), QStringLiteral("Taller Núñez"), QStringLiteral("Laura"));
        QCOMPARE(r.folio, esperado);
        // The date text has no zone and must be taken as UTC. Read as local time, it would be off
        // by the zone's offset.
        QCOMPARE(r.fecha, QDateTime(QDate(2025, 3, 5), QTime(15, 7), Qt::UTC));
        QCOMPARE(r.cliente, QStringLiteral("Taller Núñez"));
        QCOMPARE(r.atiende, QStringLiteral("Laura"));
        QCOMPARE(r.nivelPrecio, QStringLiteral("Mayoreo"));
        QCOMPARE(r.subtotal, 1234.5);
        QCOMPARE(r.descuento, 34.5);
        QCOMPARE(r.total, 1200.0);
        QCOMPARE(r.cambio, 100.0);
        QCOMPARE(r.lineas.size(), 1);
        QCOMPARE(r.lineas[0].nombre, QStringLiteral("Balata"));
        QCOMPARE(r.lineas[0].cantidad, 2);
        QCOMPARE(r.lineas[0].precioUnitario, 450.25);
        QCOMPARE(r.lineas[0].importe, 900.5);
        QCOMPARE(r.pagos.size(), 2);
        QCOMPARE(r.pagos[0].metodo, QStringLiteral("efectivo"));
        QCOMPARE(r.pagos[0].recibido, 800.0);
        // The card payment has no received amount, and it must stay absent instead of turning into
        // 0.
        QVERIFY(!r.pagos[1].recibido);
    }

    void desdeVentaLookup()
    {
        // This sale has no subtotal, discount, change or payments, so the checks below fix what
        // the receipt puts in their place.
        const Json json = parsearJson(
            "{\"id_venta\": \"v1\", \"folio_display\": \"Venta #12\", \"total\": 300,"
            " \"nombre_cliente\": null, \"fecha_venta\": \"2025-03-05T15:07:00Z\","
            " \"detalles\": [{\"id_detalle\": \"d1\", \"id_producto\": \"p1\","
            "   \"nombre_producto\": \"Filtro\", \"cantidad\": 3, \"precio_unitario\": 100,"
            "   \"subtotal\": 300}]}");
        const ReciboData r = ReciboData::desdeVentaLookup(VentaLookup::fromJson(json));
        QCOMPARE(r.folio, QStringLiteral("Venta #12"));
        // With no attendant in the data, the receipt holds a dash, not an empty text.
        QCOMPARE(r.atiende, QStringLiteral("—"));
        // A null customer stays absent, which is how a receipt without a customer row is asked
        // for.
        QVERIFY(!r.cliente);
        QVERIFY(!r.nivelPrecio);
        // The sale brings no subtotal of its own; 300 is both its total and the amount of its one
        // line, 3 at 100.
        QCOMPARE(r.subtotal, 300.0);
        QCOMPARE(r.total, 300.0);
        QCOMPARE(r.descuento, 0.0);
        QCOMPARE(r.cambio, 0.0);
        QVERIFY(r.pagos.isEmpty());
        QCOMPARE(r.lineas.size(), 1);
        QCOMPARE(r.lineas[0].importe, 300.0);
    }

    void obtenerDatosEmpresa()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        // The answer is registered under the encoded path: the space in "emp 1" must be sent as
        // %20 or the request would not match.
        servidor.responder("GET", "/impresion/empresa/emp%201",
                           Respuesta::json(Json{{"nombre", "Refacciones El Álamo"}, {"rfc", 12}}));
        const EmpresaTicketInfo e =
            esperar(ImpresionService().obtenerDatosEmpresa(QStringLiteral("emp 1")));
        QCOMPARE(e.nombre, QStringLiteral("Refacciones El Álamo"));
        // The server sent the number 12, which is read as text and not refused.
        QCOMPARE(e.rfc, QStringLiteral("12"));

        // The same route gets a new answer, so the next call sees the 404.
        servidor.responder("GET", "/impresion/empresa/emp%201", Respuesta::error(404, u"No"_qs));
        QVERIFY_THROWS_EXCEPTION(
            ErrorHttp, esperar(ImpresionService().obtenerDatosEmpresa(QStringLiteral("emp 1"))));
        // An array is valid JSON but not the expected object, so this must fail as a decoding
        // error and not as an HTTP one.
        servidor.responder("GET", "/impresion/empresa/emp%201", Respuesta::json(Json::array()));
        QVERIFY_THROWS_EXCEPTION(
            ErrorDecodificacion,
            esperar(ImpresionService().obtenerDatosEmpresa(QStringLiteral("emp 1"))));
    }

    void enviarReciboEmail()
    {
        ServidorFalso servidor;
        QVERIFY(servidor.iniciar());
        EntornoAislado entorno(servidor.url());
        servidor.responder("POST", "/impresion/enviar-recibo-email",
                           Respuesta::json(Json{{"ok", true}}));
        // The bytes need not form a real document, since the test only checks that they arrive
        // unchanged.
        const QByteArray pdf("%PDF-1.4 ticket");
        esperar(ImpresionService().enviarReciboEmail(QStringLiteral("cliente@ejemplo.mx"),
                                                     QStringLiteral("Venta #57"),
                                                     QStringLiteral("emp-1"), pdf));
        QCOMPARE(servidor.total(), 1);
        // All checks through this reference are done before the next request is sent.
        const Solicitud &s = servidor.ultima();
        QCOMPARE(s.metodo, QByteArray("POST"));
        // Only the start is compared, because the part boundary follows it and is not known here.
        QVERIFY2(s.encabezado("Content-Type").startsWith("multipart/form-data"),
                 s.encabezado("Content-Type").constData());
        QCOMPARE(s.partes.size(), 4);
        QStringList nombres;
        for (const ParteRecibida &p : s.partes)
            nombres << p.nombre;
        // The order of the parts is checked too, not just their presence.
        QCOMPARE(nombres,
                 (QStringList{QStringLiteral("id_empresa"), QStringLiteral("destinatario"),
                              QStringLiteral("folio_display"), QStringLiteral("archivo")}));
        QCOMPARE(s.parte(QStringLiteral("id_empresa"))->datos, QByteArray("emp-1"));
        QCOMPARE(s.parte(QStringLiteral("destinatario"))->datos, QByteArray("cliente@ejemplo.mx"));
        QCOMPARE(s.parte(QStringLiteral("folio_display"))->datos, QByteArray("Venta #57"));
        const ParteRecibida *archivo = s.parte(QStringLiteral("archivo"));
        // The file name is the folio plus ".pdf", with its space and # kept.
        QCOMPARE(archivo->nombreArchivo, QStringLiteral("Venta #57.pdf"));
        QCOMPARE(archivo->tipoContenido, QByteArray("application/pdf"));
        QCOMPARE(archivo->datos, pdf);
        // A text field must carry no file name, or a server would take it for an uploaded file.
        QVERIFY(!s.parte(QStringLiteral("destinatario"))->nombreArchivo);

        servidor.responder("POST", "/impresion/enviar-recibo-email",
                           Respuesta::error(422, u"Correo inválido"_qs));
        // A try block is used here because the exception's cause has to be looked at. If nothing
        // is thrown, QFAIL ends the test.
        try {
            esperar(ImpresionService().enviarReciboEmail(
                QStringLiteral("x@y"), QStringLiteral("Venta #57"), QStringLiteral("emp-1"), pdf));
            QFAIL("se esperaba una falla");
        } catch (const ErrorHttp &error) {
            QVERIFY(error.causa);
            QCOMPARE(error.causa->mensaje, QStringLiteral("Correo inválido"));
        }
    }
};

TOVARAL_PRUEBA(TstImpresionService)
#include "tst_impresion_service.moc"
