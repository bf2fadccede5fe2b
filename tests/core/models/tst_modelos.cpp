/*
 * Checks how sales, clients, suppliers, users, quotes, price levels, fiscal settings and invoices
 * are decoded from JSON: which keys are mandatory, which fall back to a default and which wrong
 * types are refused. Most tests start from a valid JSON text, alter a few keys with con, and then
 * either compare the decoded fields or ask decodifica whether the model accepts it. The
 * application clock is process-wide state, so init fixes it at kAhora before each test and cleanup
 * clears it afterwards. Results that depend on the present time, such as expiry, are therefore
 * repeatable.
 */
#include "core/models/cliente.h"
#include "core/models/config_fiscal_empresa.h"
#include "core/models/cotizacion.h"
#include "core/models/factura.h"
#include "core/models/nivel_precio.h"
#include "core/models/proveedor.h"
#include "core/models/usuario.h"
#include "core/models/venta_creada.h"
#include "core/models/venta_lookup.h"
#include "core/utils/json.h"
#include "core/utils/reloj.h"
#include "registro_pruebas.h"

#include <QtTest>

using namespace tvx;
using namespace Qt::Literals::StringLiterals;

namespace {

// Noon in UTC, so that neither the machine's time zone nor its date affects comparisons.
const QDateTime kAhora(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// `base` with the keys of `cambios` replaced; a key whose value is the text "<sin>" is removed.
Json con(const char *base, const char *cambios)
{
    Json json = parsearJson(QByteArray(base));
    const Json reemplazos = parsearJson(QByteArray(cambios));
    for (const auto &[clave, valor] : reemplazos.items()) {
        // Removal needs a mark of its own because null is a value the tests also store: {"rfc":
        // null} keeps the key with a null, while "<sin>" makes it absent, and models may treat the
        // two differently.
        if (valor == "<sin>")
            json.erase(clave);
        else
            json[clave] = valor;
    }
    return json;
}

// Turns the outcome of a decoding into a bool, so refusals can be checked in one line or against a
// table column. Just ErrorDecodificacion counts as a refusal; another exception type escapes to
// the test instead of passing for an expected false.
template <typename T> bool decodifica(const Json &json)
{
    try {
        T::fromJson(json);
        return true;
    } catch (const ErrorDecodificacion &) {
        return false;
    }
}

// Two lines, 3 × 10 = 30 and 2 × 60.25 = 120.5, add up to the total of 150.5. Amounts are written
// both as numbers and as text on purpose of the checks below, and date, state, folio and product
// names are left out to exercise the defaults.
const char *kVenta = R"({"id_venta": 1, "total": "150.5", "detalles": [
    {"id_detalle": 1, "id_producto": 2, "cantidad": 3, "precio_unitario": 10, "subtotal": 30},
    {"id_detalle": 2, "id_producto": 3, "cantidad": 2, "precio_unitario": "60.25",
     "subtotal": 120.5}]})";
// Of 120 received for 100, 20 is change. The unreadable costo_unitario must not stop the sale from
// decoding, and the missing sale date makes the model fall back to the clock.
const char *kVentaCreada = R"({"id_venta": "v1", "subtotal": 100, "descuento_total": 0,
    "total": 100, "cambio_total": "20", "pagos": [{"metodo_pago": "efectivo", "monto": 100,
    "monto_recibido": 120, "cambio": 20}], "detalles": [{"cantidad": 1, "precio_unitario": 100,
    "subtotal": 100, "costo_unitario": "n/d"}]})";
// Has no state, total or expiry; vencimiento adds the state and the expiry it needs.
const char *kCotizacion = R"({"id_cotizacion": 4, "fecha_cotizacion": "2025-03-01T10:00:00",
    "detalles": [{"id_detalle_cot": 1, "cantidad": 2, "precio_unitario": 5, "subtotal": 10}]})";
// Leaves out series, folio, state and creation date, which are optional; the tax is 100 × 0.16 =
// 16 and the total 116.
const char *kFactura = R"({"id_factura": 8, "subtotal": 100, "total_descuento": 0,
    "total_iva": 16, "total": 116, "conceptos": [{"cantidad": 1, "valor_unitario": 100,
    "importe": 100, "descuento": 0, "base_iva": 100, "tasa_iva": 0.16, "importe_iva": 16,
    "descripcion": "Balata"}]})";

} // namespace

class TstModelos : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test function and before each row of a table, so no row sees a clock
        // left by another.
        establecerRelojParaPruebas([] { return kAhora; });
    }
    // The empty function withdraws the fixed clock; without this it would stay in place for
    // whatever runs next in the same process.
    void cleanup() { establecerRelojParaPruebas({}); }

    void ventaLookup()
    {
        const VentaLookup v = VentaLookup::fromJson(parsearJson(QByteArray(kVenta)));
        // Numeric ids are turned into text: 1 in the JSON becomes "1".
        QCOMPARE(v.idVenta, u"1"_s);
        QCOMPARE(v.folioDisplay, u"—"_s);
        QCOMPARE(v.estado, u"completada"_s);
        QVERIFY(!v.fechaVenta); // never the moment of reading
        QCOMPARE(v.total, 150.5);
        QCOMPARE(v.detalles[1].precioUnitario, 60.25);
        QCOMPARE(v.detalles[1].nombreProducto, u"—"_s);
        QVERIFY(!v.estaCancelada());

        // An unreadable date is treated as no date at all and the sale still decodes; a quote, in
        // contrast, is refused for the same thing.
        QVERIFY(!VentaLookup::fromJson(con(kVenta, R"({"fecha_venta": "ayer"})")).fechaVenta);
        // A date without a zone is taken as UTC, so 10:00 stays 10:00 and isn't shifted by the
        // local offset.
        QCOMPARE(VentaLookup::fromJson(con(kVenta, R"({"fecha_venta": "2025-02-01T10:00:00"})"))
                     .fechaVenta,
                 std::optional(QDateTime(QDate(2025, 2, 1), QTime(10, 0), Qt::UTC)));
        QVERIFY(!decodifica<VentaLookup>(con(kVenta, R"({"total": "<sin>"})")));
        // The list of lines must be an array, and one incomplete line is enough to refuse the
        // whole sale.
        QVERIFY(!decodifica<VentaLookup>(con(kVenta, R"({"detalles": {}})")));
        QVERIFY(!decodifica<VentaLookup>(con(kVenta, R"({"detalles": [{"id_detalle": 1}]})")));
    }

    void devoluciones_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QByteArray>("devueltas");
        QTest::addColumn<bool>("disponible");
        // The quantities returned go against the 3 and 2 units sold in kVenta: [3, 0] closes the
        // first line and leaves 2 units in the second, so something can still be returned.
        QTest::newRow("parcial") << u"completada"_s << "[3, 0]"_ba << true;
        QTest::newRow("todo devuelto") << u"completada"_s << "[3, 2]"_ba << false;
        // Nothing has been returned, yet nothing is available: the cancelled state outweighs the
        // quantities.
        QTest::newRow("cancelada") << u"cancelada"_s << "[0, 0]"_ba << false;
        // A fractional quantity doesn't make the decoding fail, and the second line still counts
        // as returnable.
        QTest::newRow("devuelta no entera") << u"completada"_s << R"([3, 1.5])"_ba << true;
    }
    void devoluciones()
    {
        QFETCH(QString, estado);
        QFETCH(QByteArray, devueltas);
        QFETCH(bool, disponible);
        Json json = parsearJson(QByteArray(kVenta));
        json["estado"] = aStd(estado);
        const Json cantidades = parsearJson(devueltas);
        // The bound matches the two lines of kVenta and the two quantities in each row; all three
        // have to change together.
        for (int i = 0; i < 2; ++i)
            json["detalles"][i]["cantidad_devuelta"] = cantidades[i];
        const VentaLookup v = VentaLookup::fromJson(json);
        QCOMPARE(v.tieneAlgoDisponibleParaDevolver(), disponible);
        QCOMPARE(v.estaCancelada(), estado == u"cancelada"_s);
        // The second line sold 2 units, so it closes just when 2 come back. The cancelled row
        // expects true here while the sale as a whole expects false: a line looks at its own
        // quantities, not at the state of the sale.
        QCOMPARE(v.detalles[1].puedeDevolverse(), cantidades[1] != 2);
    }

    void cliente_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("completos");
        QTest::newRow("completos") << "{}"_ba << true << true;
        // An empty RFC counts as missing, but the single space in the next row counts as present,
        // because the text isn't trimmed before the check.
        QTest::newRow("rfc vacio") << R"({"rfc": ""})"_ba << true << false;
        QTest::newRow("rfc blanco") << R"({"rfc": " "})"_ba << true << true;
        QTest::newRow("sin regimen") << R"({"regimen_fiscal": null})"_ba << true << false;
        // The regime may come as a number: 601 is accepted and counts as filled in.
        QTest::newRow("regimen numerico") << R"({"regimen_fiscal": 601})"_ba << true << true;
        // The name isn't as tolerant as the regime: a number there refuses the client. The last
        // column is filler in refused rows, since cliente reads it just for valid ones.
        QTest::newRow("nombre numero") << R"({"nombre": 5})"_ba << false << false;
        QTest::newRow("sin id") << R"({"id_cliente": "<sin>"})"_ba << false << false;
    }
    void cliente()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(bool, valido);
        QFETCH(bool, completos);
        const char *base = R"({"id_cliente": 3, "nombre": "Taller Ruiz", "rfc": "RUTA800101AB1",
            "razon_social": "Taller Ruiz SA", "regimen_fiscal": "601"})";
        const Json json = con(base, cambios.constData());
        QCOMPARE(decodifica<Cliente>(json), valido);
        if (valido)
            QCOMPARE(Cliente::fromJson(json).datosFiscalesCompletos(), completos);
    }

    void clienteFechaYProveedor()
    {
        const char *base = R"({"id_cliente": 3})";
        QVERIFY(!Cliente::fromJson(parsearJson(QByteArray(base))).datosInformadosEn);
        // Missing and unreadable dates both give an empty value without refusing the client.
        QVERIFY(!Cliente::fromJson(con(base, R"({"datos_informados_en": "x"})")).datosInformadosEn);
        // A date without a time means midnight UTC.
        QCOMPARE(Cliente::fromJson(con(base, R"({"datos_informados_en": "2025-01-02"})"))
                     .datosInformadosEn,
                 QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC));

        // The phone arrives as a number too large for 32 bits and must come out with its ten
        // digits intact. The missing name becomes an empty text.
        const Proveedor p = Proveedor::fromJson(parsearJson(R"({"id_proveedor": 4,
            "telefono": 5512345678, "id_empresa": "e"})"));
        QCOMPARE(p.idProveedor, u"4"_s);
        QCOMPARE(p.nombre, QString());
        QCOMPARE(p.telefono, u"5512345678"_s);
        // A name may be absent, but if present it can't be a boolean.
        QVERIFY(!decodifica<Proveedor>(parsearJson(R"({"id_proveedor": 4, "nombre": true})")));
    }

    void usuario_data()
    {
        QTest::addColumn<QByteArray>("cambios");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("activo");
        QTest::addColumn<bool>("tienePassword");
        // Both flags default to true when absent, and the next row shows that null behaves the
        // same. A user thus counts as active and with a password unless the JSON says false.
        QTest::newRow("sin banderas") << "{}"_ba << true << true << true;
        QTest::newRow("nulas") << R"({"activo": null, "tiene_password": null})"_ba << true << true
                               << true;
        QTest::newRow("inactivo") << R"({"activo": false, "tiene_password": false})"_ba << true
                                  << false << false;
        // Flags must be real booleans. The text "false" is refused rather than converted, so it
        // can't be mistaken for a true value.
        QTest::newRow("activo texto") << R"({"activo": "false"})"_ba << false << false << false;
        QTest::newRow("pin numero") << R"({"tiene_pin": 1})"_ba << false << false << false;
        QTest::newRow("rol numero") << R"({"rol": 2})"_ba << false << false << false;
        QTest::newRow("email lista") << R"({"email": []})"_ba << false << false << false;
    }
    void usuario()
    {
        QFETCH(QByteArray, cambios);
        QFETCH(bool, valido);
        QFETCH(bool, activo);
        QFETCH(bool, tienePassword);
        const Json json =
            con(R"({"id_usuario": 12, "nombre": "Ana", "rol": "cajero"})", cambios.constData());
        QCOMPARE(decodifica<Usuario>(json), valido);
        // Refused rows end here: there is no user to inspect and their last two columns mean
        // nothing.
        if (!valido)
            return;
        const Usuario u = Usuario::fromJson(json);
        QCOMPARE(u.idUsuario, u"12"_s);
        QCOMPARE(u.email, QString());
        QCOMPARE(u.activo, activo);
        QCOMPARE(u.tienePassword, tienePassword);
        // These two flags default to false, the opposite of activo and tienePassword.
        QVERIFY(!u.tienePin && !u.correoProvisional);
    }

    void ventaCreada()
    {
        const VentaCreada v = VentaCreada::fromJson(parsearJson(QByteArray(kVentaCreada)));
        QCOMPARE(v.cambioTotal, 20.0);
        QCOMPARE(v.montoACredito, 0.0);
        QVERIFY(!v.folio);
        // The JSON has no sale date, so the clock supplies it. This is the reverse of VentaLookup,
        // where a missing date stays empty, and it is why the clock must be fixed.
        QCOMPARE(v.fechaVenta, kAhora);
        QCOMPARE(v.detalles[0].nombreProducto, u"—"_s);
        QCOMPARE(v.pagos[0].montoRecibido, 120.0);

        // Tolerated oddities gathered in one sale: a fractional folio is cut to its whole part
        // (12.7 gives 12), an unreadable credit amount reads as 0, and a payment needs just its
        // monto.
        const VentaCreada otra = VentaCreada::fromJson(con(kVentaCreada, R"({"folio": 12.7,
            "monto_a_credito": "n/d", "pagos": [{"monto": 50, "cambio": "x"}]})"));
        QCOMPARE(otra.folio, 12);
        QCOMPARE(otra.montoACredito, 0.0);
        QCOMPARE(otra.pagos[0].metodoPago, QString());
        // The received amount is absent and the change is unreadable; both end up as empty
        // optionals, not as 0.
        QVERIFY(!otra.pagos[0].montoRecibido && !otra.pagos[0].cambio);

        // The folio tolerates a fraction but not text, and 1e300 is refused because it doesn't fit
        // in an integer.
        QVERIFY(!decodifica<VentaCreada>(con(kVentaCreada, R"({"folio": "12"})")));
        QVERIFY(!decodifica<VentaCreada>(con(kVentaCreada, R"({"folio": 1e300})")));
        QVERIFY(!decodifica<VentaCreada>(con(kVentaCreada, R"({"cambio_total": "<sin>"})")));
        // This payment lacks monto, and that alone refuses the sale.
        QVERIFY(!decodifica<VentaCreada>(con(kVentaCreada, R"({"pagos": [{"cambio": 1}]})")));
    }

    void cotizacion()
    {
        const Cotizacion c = Cotizacion::fromJson(parsearJson(QByteArray(kCotizacion)));
        QCOMPARE(c.estado, u"abierta"_s);
        QCOMPARE(c.fechaCotizacion, QDateTime(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC));
        // A quote without a total reads as 0; it isn't worked out from the lines, which add up to
        // 10.
        QCOMPARE(c.total, 0.0);
        QCOMPARE(c.detalles[0].nombreProducto, QString());
        QCOMPARE(c.detalles[0].cantidadVendida, 0);

        // The quote date is mandatory and must be readable; neither the clock nor an empty value
        // replaces it.
        QVERIFY(!decodifica<Cotizacion>(con(kCotizacion, R"({"fecha_cotizacion": "<sin>"})")));
        QVERIFY(!decodifica<Cotizacion>(con(kCotizacion, R"({"fecha_cotizacion": "hoy"})")));
        // The validity must be a whole number of hours, though it may come as text: "24" passes
        // and 1.5 doesn't.
        QVERIFY(!decodifica<Cotizacion>(con(kCotizacion, R"({"vigencia_horas": 1.5})")));
        QVERIFY(decodifica<Cotizacion>(con(kCotizacion, R"({"vigencia_horas": "24"})")));
        // The discount may be left out, as kCotizacion does, but once present it must be a number.
        QVERIFY(!decodifica<Cotizacion>(
            con(kCotizacion, R"({"detalles": [{"id_detalle_cot": 1, "cantidad": 2,
                "precio_unitario": 5, "subtotal": 10, "descuento_pct": "mucho"}]})")));
        // One quote without its date fails the whole list.
        const Json lista = Json::array({parsearJson(QByteArray(kCotizacion)),
                                        con(kCotizacion, R"({"fecha_cotizacion": null})")});
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, leerLista<Cotizacion>(lista));
    }

    void vencimiento_data()
    {
        QTest::addColumn<QString>("estado");
        QTest::addColumn<int>("horasParaVencer"); // 0: no expiry
        QTest::addColumn<bool>("vencida");
        // Expiry is one hour before kAhora, at 11:00, and a reserved quote still expires.
        QTest::newRow("apartada vencida") << u"apartada"_s << -1 << true;
        // Sold and cancelled quotes have the same past expiry as the row above but are never
        // reported as expired, because the state is final.
        QTest::newRow("vendida") << u"vendida"_s << -1 << false;
        QTest::newRow("cancelada") << u"cancelada"_s << -1 << false;
        QTest::newRow("sin vencimiento") << u"abierta"_s << 0 << false;
        QTest::newRow("vigente") << u"abierta"_s << 1 << false;
    }
    void vencimiento()
    {
        QFETCH(QString, estado);
        QFETCH(int, horasParaVencer);
        QFETCH(bool, vencida);
        Json json = parsearJson(QByteArray(kCotizacion));
        json["estado"] = aStd(estado);
        // With 0 the key isn't written at all, which is how a quote without expiry arrives.
        // Otherwise -1 gives 2025-03-01T11:00:00Z and 1 gives 13:00, either side of the fixed
        // clock.
        if (horasParaVencer != 0)
            json["fecha_vencimiento"] =
                aStd(kAhora.addSecs(horasParaVencer * 3600).toString(Qt::ISODate));
        QCOMPARE(Cotizacion::fromJson(json).estaVencida(), vencida);
    }

    void nivelPrecio()
    {
        const NivelPrecio n = NivelPrecio::fromJson(parsearJson(R"({"id_nivel": 2,
            "descuento_pct": "10", "clave": "MAY", "activo": true})"));
        QCOMPARE(n.idNivel, u"2"_s);
        QCOMPARE(n.nombre, QString());
        QCOMPARE(n.descuentoPct, 10.0);
        // A missing name is fine, as checked above, but this level lacks the discount, clave and
        // activo together and is refused.
        QVERIFY(!decodifica<NivelPrecio>(parsearJson(R"({"id_nivel": 2, "nombre": "Mayoreo"})")));
    }

    void configFiscal_data()
    {
        QTest::addColumn<QByteArray>("folio");
        QTest::addColumn<qint64>("esperado");
        QTest::newRow("texto") << R"("17")"_ba << qint64(17);
        QTest::newRow("numero") << "17"_ba << qint64(17);
        // Folios are read from integers or from text with an integer. 17.0 isn't rounded to 17: it
        // falls back to 0, like the word in the next row, and no error is raised.
        QTest::newRow("decimal") << "17.0"_ba << qint64(0);
        QTest::newRow("palabra") << R"("diez")"_ba << qint64(0);
    }
    void configFiscal()
    {
        QFETCH(QByteArray, folio);
        QFETCH(qint64, esperado);
        Json json = parsearJson(R"({"tasa_iva_default": "0.16"})");
        // The row's bytes are parsed as JSON, so the quotes inside them decide whether the folio
        // is text or a number.
        json["folio_factura_actual"] = parsearJson(folio);
        const ConfigFiscalEmpresa c = ConfigFiscalEmpresa::fromJson(json);
        QCOMPARE(c.folioFacturaActual, esperado);
        QCOMPARE(c.pacProvider, u"mock"_s);
        QCOMPARE(c.serieFactura, u"A"_s);
        QCOMPARE(c.zonaHoraria, u"America/Mexico_City"_s);
        QCOMPARE(c.tasaIvaDefault, 0.16);
        // Absent flags read as false and an absent RFC as an empty optional.
        QVERIFY(!c.pacModoPruebas && !c.pacTieneApiKey && !c.datosCompletos && !c.rfc);
        // Without the default tax rate the settings are refused, even though nearly everything
        // else has a fallback.
        QVERIFY(!decodifica<ConfigFiscalEmpresa>(parsearJson(R"({"serie_factura": "B"})")));
    }

    void factura()
    {
        const Factura f = Factura::fromJson(parsearJson(QByteArray(kFactura)));
        // Missing series and folio are shown as "A" and 0, joined by a hyphen.
        QCOMPARE(f.folioDisplay(), u"A-0"_s);
        QCOMPARE(f.estado, u"pendiente"_s);
        QCOMPARE(f.folioVentaDisplay, u"—"_s);
        QVERIFY(!f.fechaCreacion); // never the moment of reading
        QCOMPARE(
            Factura::fromJson(con(kFactura, R"({"serie": "B", "folio": "125"})")).folioDisplay(),
            u"B-125"_s);

        // The discount must be present even when it is zero, both in the invoice here and in the
        // line checked next.
        QVERIFY(!decodifica<Factura>(con(kFactura, R"({"total_descuento": "<sin>"})")));
        QVERIFY(!decodifica<Factura>(con(kFactura, R"({"conceptos": [{"cantidad": 1,
            "valor_unitario": 1, "importe": 1, "base_iva": 1, "tasa_iva": 0.16,
            "importe_iva": 0.16}]})")));
        // This line is complete, so the refusal comes from the quantity of 1.5: invoiced units
        // must be whole.
        QVERIFY(!decodifica<Factura>(con(kFactura, R"({"conceptos": [{"cantidad": 1.5,
            "valor_unitario": 1, "importe": 1, "descuento": 0, "base_iva": 1, "tasa_iva": 0.16,
            "importe_iva": 0.16}]})")));
        QVERIFY(!decodifica<Factura>(con(kFactura, R"({"conceptos": {}})")));
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstModelos)
#include "tst_modelos.moc"
