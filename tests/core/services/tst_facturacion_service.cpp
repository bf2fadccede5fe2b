/*
 * Checks what the invoicing service sends and how it reads the answers, against a local fake
 * server. Each test sets an answer for a method and path, awaits one service call, then looks at
 * the decoded result and at the last request the server recorded. Bodies are often compared byte
 * by byte, so key order and omitted fields are part of what is pinned. The server starts and stops
 * around each test, while the service object is shared by all of them.
 */
#include "con_servidor.h"
#include "core/network/api_service.h"
#include "core/services/facturacion_service.h"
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

// A complete invoice in which only the state varies. Series "A" and number 125 are what the test
// of folioDisplay expects back as "A-125", and the amounts agree: 100 + 16 = 116.
Json factura(const char *estado)
{
    Json json = parsearJson(R"({"id_factura": "f1", "serie": "A", "folio": 125,
        "subtotal": 100, "total_descuento": 0, "total_iva": 16, "total": 116})");
    json["estado"] = estado;
    return json;
}

// Returns the body's keys in the order sent. The expected lists are not alphabetical and
// QStringList compares by position, so a changed order fails too. The request must have a JSON
// body, or value() throws.
QStringList clavesDe(const Solicitud &s)
{
    QStringList claves;
    for (const auto &[clave, valor] : s.json.value().items())
        claves.append(deStd(clave));
    return claves;
}

} // namespace

class TstFacturacionService : public QObject
{
    Q_OBJECT
    ConServidor _servidor;
    FacturacionService _servicio;

private slots:
    // Qt Test runs this before each test and before each data row, so answers and recorded
    // requests don't carry over. If the server can't start, the test itself is not run.
    void init()
    {
        QVERIFY(_servidor.iniciar());
    }
    // Also runs after a failed check, so the server is stopped in that case too.
    void cleanup()
    {
        _servidor.terminar();
    }

    void configEmpresa_data()
    {
        QTest::addColumn<CambiosConfigFiscal>("cambios");
        QTest::addColumn<QStringList>("claves");
        // The keys that are sent whatever the user filled in. pac_modo_pruebas is among them even
        // though the first row doesn't set it.
        const QStringList siempre = {u"tasa_iva_default"_s, u"pac_provider"_s,
                                     u"pac_modo_pruebas"_s, u"zona_horaria"_s};
        // Blank fields come as none from the screen and must not overwrite stored values.
        QTest::newRow("sin textos ni credencial")
            << CambiosConfigFiscal{.tasaIvaDefault = 0.16,
                                   .pacProvider = u"mock"_s,
                                   .zonaHoraria = u"America/Mexico_City"_s}
            << siempre;
        // The values are given by position, so they must follow the order of the struct's fields.
        // All eleven are set, and all eleven keys are expected.
        QTest::newRow("todo") << CambiosConfigFiscal{u"RFC1"_s,
                                                     u"Refacciones SA"_s,
                                                     u"55"_s,
                                                     u"601"_s,
                                                     0.08,
                                                     u"facturama"_s,
                                                     u"clave-secreta"_s,
                                                     true,
                                                     u"B"_s,
                                                     u"America/Tijuana"_s,
                                                     u"22000"_s}
                              << QStringList{u"rfc"_s,
                                             u"razon_social"_s,
                                             u"telefono"_s,
                                             u"regimen_fiscal"_s,
                                             u"tasa_iva_default"_s,
                                             u"pac_provider"_s,
                                             u"pac_api_key"_s,
                                             u"pac_modo_pruebas"_s,
                                             u"serie_factura"_s,
                                             u"zona_horaria"_s,
                                             u"codigo_postal"_s};
    }
    void configEmpresa()
    {
        QFETCH(CambiosConfigFiscal, cambios);
        QFETCH(QStringList, claves);
        // The answer's time zone differs from the one the first row sends, America/Mexico_City, so
        // the check on guardada shows that the result comes from the server and not from the
        // request.
        _servidor->responder(
            "PUT", "/facturacion/empresa/e1",
            Respuesta::json(
                parsearJson(R"({"tasa_iva_default": 0.16, "zona_horaria": "America/Tijuana"})")));
        const ConfigFiscalEmpresa guardada =
            esperar(_servicio.actualizarConfigEmpresa(u"e1"_s, cambios));
        QCOMPARE(guardada.zonaHoraria, u"America/Tijuana"_s);
        QCOMPARE(clavesDe(_servidor->ultima()), claves);
        const Json &cuerpo = *_servidor->ultima().json;
        // The rate must travel as a JSON number with decimals and the mode as a real boolean; text
        // such as "0.16" would fail here.
        QVERIFY(cuerpo["tasa_iva_default"].is_number_float());
        QVERIFY(cuerpo["pac_modo_pruebas"].is_boolean());
    }

    void obtenerConfigYCatalogos()
    {
        // The rate arrives as text and must not stop the decoding. The other fields are missing,
        // so the three checks below pin their defaults.
        _servidor->responder("GET", "/facturacion/empresa/e1",
                             Respuesta::json(parsearJson(R"({"tasa_iva_default": "0.16"})")));
        const ConfigFiscalEmpresa c = esperar(_servicio.obtenerConfigEmpresa(u"e1"_s));
        QCOMPARE(c.pacProvider, u"mock"_s);
        QCOMPARE(c.serieFactura, u"A"_s);
        QCOMPARE(c.zonaHoraria, u"America/Mexico_City"_s);

        const Json catalogos = parsearJson(R"({"usos_cfdi": {"G03": "Gastos en general"}})");
        _servidor->responder("GET", "/facturacion/catalogos", Respuesta::json(catalogos));
        QCOMPARE(esperar(_servicio.obtenerCatalogos()), catalogos);
        // The same path now answers with a list. The catalogues must be an object, so the service
        // has to raise a decoding error and not hand the list on.
        _servidor->responder("GET", "/facturacion/catalogos", Respuesta::json(Json::array()));
        QVERIFY_THROWS_EXCEPTION(ErrorDecodificacion, esperar(_servicio.obtenerCatalogos()));
    }

    void configClienteYProducto()
    {
        // The answers are not read.
        _servidor->responder("PUT", Ruta::prefijo("/facturacion/"), Respuesta::vacia(204));
        // Values given as nullopt are left out of the body altogether, not sent as null, so only
        // the default use remains.
        esperar(_servicio.actualizarConfigCliente(u"c1"_s, std::nullopt, std::nullopt, std::nullopt,
                                                  u"G03"_s));
        QCOMPARE(_servidor->ultima().ruta, u"/facturacion/cliente/c1"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"uso_cfdi_default":"G03"})"_ba);

        // The arguments come as name, regime and then RFC, but the body puts the RFC first. All
        // are strings, so swapping two would compile; the exact body catches it.
        esperar(_servicio.actualizarConfigCliente(u"c1"_s, u"Taller SA"_s, u"601"_s,
                                                  u"TAL010101AAA"_s, u"G01"_s));
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"rfc":"TAL010101AAA","razon_social":"Taller SA","regimen_fiscal":"601",)"
                 R"("uso_cfdi_default":"G01"})"_ba);

        // The product's id is the third argument and goes into the path, not into the body.
        esperar(_servicio.actualizarConfigProducto(u"25172504"_s, u"H87"_s, u"p1"_s, true));
        QCOMPARE(_servidor->ultima().ruta, u"/facturacion/producto/p1"_s);
        QCOMPARE(_servidor->ultima().cuerpo,
                 R"({"clave_prod_serv":"25172504","clave_unidad":"H87","iva_exento":true})"_ba);
    }

    void facturas()
    {
        _servidor->responder("POST", "/facturacion/generar", Respuesta::json(factura("timbrada")));
        QCOMPARE(esperar(_servicio.generar(u"e1"_s, u"v1"_s)).folioDisplay(), u"A-125"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"id_empresa":"e1","id_venta":"v1"})"_ba);

        _servidor->responder("GET", "/facturacion/e1",
                             Respuesta::json(Json::array({factura("timbrada"), factura("error")})));
        // The second entry is read to show that each invoice keeps its own state and its place in
        // the list.
        QCOMPARE(esperar(_servicio.listar(u"e1"_s))[1].estado, u"error"_s);
        QVERIFY(_servidor->ultima().consultaCruda.isEmpty());

        _servidor->responder("POST", "/facturacion/f1/cancelar",
                             Respuesta::json(factura("cancelada")));
        QCOMPARE(esperar(_servicio.cancelar(u"f1"_s, u"02"_s)).estado, u"cancelada"_s);
        QCOMPARE(_servidor->ultima().cuerpo, R"({"motivo":"02"})"_ba);

        _servidor->responder("PUT", "/facturacion/f1/verificar-cancelacion",
                             Respuesta::json(factura("cancelada")));
        // This PUT carries no body; the invoice is named by the path alone.
        esperar(_servicio.verificarCancelacion(u"f1"_s));
        QVERIFY(_servidor->ultima().cuerpo.isEmpty());
        _servidor->responder("PUT", "/facturacion/f1/confirmar-no-timbrada",
                             Respuesta::json(factura("pendiente")));
        QCOMPARE(esperar(_servicio.confirmarNoTimbrada(u"f1"_s)).estado, u"pendiente"_s);
        QCOMPARE(_servidor->ultima().metodo, "PUT"_ba);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstFacturacionService)
#include "tst_facturacion_service.moc"
