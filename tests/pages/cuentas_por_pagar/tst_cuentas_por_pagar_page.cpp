// The payables page: where it differs from the receivables page (texts, the purchase line, the
// payment dialog without a concept, the supplier choice, the summary's figures, the import it
// opens) and its own requests, against the fake server.
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/page_header.h"
#include "cuentas_prueba.h"
#include "esperas.h"
#include "importacion_prueba.h"
#include "pages/cuentas_por_pagar/cuentas_por_pagar_page.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// The fields are filled by position and are all strings, so two swapped entries would still
// compile. First come the paths for the accounts, the suppliers and the summary, then the JSON
// keys for an account, a supplier and a payment.
const RutasLedger kCxP{"/cxp/e1", "/proveedores/e1", "/cxp/resumen/e1",
                       "id_cuenta_pagar", "id_proveedor", "id_pago_cxp"};

using EscenaCxP = EscenaCuentas<CuentasPorPagarPage>;

// Both the names and their order matter to the tests: the supplier choice is expected to show
// Distribuidora Bosch at index 1, and a card for pr1 to be titled Frenos del Norte.
Json proveedores()
{
    return parsearJson(R"([{"id_proveedor": "pr1", "nombre": "Frenos del Norte"},
                           {"id_proveedor": "pr2", "nombre": "Distribuidora Bosch"}])");
}

Json resumenCxP()
{
    // The uneven amounts exercise the money format: 15230.4 must come out as $15,230.40 and 4200
    // as $4,200.00.
    return parsearJson(R"({"total_cuentas": 2, "pasivo_total": 15230.4, "vencidas": 0,
                           "por_vencer_7dias": 1, "pagado_mes": 4200})");
}

// extra carries the fields that only some accounts have, such as id_compra and pagos; by default
// it is an empty object, which gives a payable with neither.
Json cuentaCxP(const QString &id, const QString &proveedor, Json extra = Json::object())
{
    return cuentaJson(kCxP, id, proveedor, u"parcial"_s, std::move(extra));
}

} // namespace

// Each private slot is run by Qt Test as a separate test and builds its own scene, so replies and
// recorded requests do not leak from one to the next. Because Q_OBJECT sits in a .cpp file, the
// .moc include at the end is required.
class TstCuentasPorPagarPage : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests, so the expected payment date does not depend on the zone of the
    // machine.
    void initTestCase() { establecerZonaHorariaActiva(kZonaPorDefecto); }

    void textosYTarjetas()
    {
        EscenaCxP s(kCxP);
        const Json pagos = parsearJson(R"({"id_compra": "1a2b3c4d-9999", "pagos": [
            {"id_pago_cxp": "p1", "id_cuenta_pagar": "b1", "monto": 200,
             "fecha_pago": "2024-05-03T16:00:00Z"}]})");
        // b1 has a purchase, a payment and a known supplier. b2 has none of these: x9 is missing
        // from proveedores(), so its card must fall back to the id as title.
        QVERIFY(
            s.abrir(Json::array({cuentaCxP(u"b1"_s, u"pr1"_s, pagos), cuentaCxP(u"b2"_s, u"x9"_s)}),
                    proveedores(), resumenCxP()));
        QCOMPARE(s.pagina->encabezado()->titulo(), u"Cuentas por Pagar"_s);
        QCOMPARE(s.pagina->botonNuevaCuenta()->text(), u"Nueva CxP"_s);

        TarjetaDesplegable *conCompra = s.pagina->tarjetas()[0];
        QCOMPARE(conCompra->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(),
                 u"Frenos del Norte"_s);
        // The purchase and payment lines are read with the card expanded. The purchase id
        // 1a2b3c4d-9999 is cut to its first eight characters plus an ellipsis.
        conCompra->establecerExpandida(true);
        QCOMPARE(textoDe(conCompra, "lineaExtra"), u"Compra: 1a2b3c4d…"_s);
        QCOMPARE(textoDe(conCompra, "encabezadoPagos"), u"Pagos realizados:"_s);
        QCOMPARE(textoDe(conCompra, "fechaPago"), u"03/05/24"_s);
        QCOMPARE(conCompra->findChild<QPushButton *>(u"botonPago"_s)->text(), u"Registrar pago"_s);

        TarjetaDesplegable *sinCompra = s.pagina->tarjetas()[1];
        QCOMPARE(sinCompra->findChild<EtiquetaLineas *>(u"titulo"_s)->texto(), u"x9"_s);
        // Without id_compra the label must not exist at all, so an empty or hidden one would fail
        // here.
        QVERIFY(!sinCompra->findChild<QLabel *>(u"lineaExtra"_s));

        s.pagina->pestanas()->setCurrentIndex(1);
        QCOMPARE(textoDe(s.pagina->figurasResumen(), "tituloResumen"), u"Resumen de pasivos"_s);
        // Titles and values are two separate lists matched by index, so titulos[3] and valores[3]
        // must belong to the same figure.
        const auto titulos = s.pagina->figurasResumen()->findChildren<QLabel *>(u"tituloFigura"_s);
        const auto valores = s.pagina->figurasResumen()->findChildren<QLabel *>(u"valorFigura"_s);
        QCOMPARE(titulos.size(), 4);
        QCOMPARE(titulos[0]->text(), u"Pasivo total"_s);
        QCOMPARE(valores[0]->text(), u"$15,230.40"_s);
        QVERIFY(valores[0]->styleSheet().contains(u"rgba(249, 115, 22, 255)"_s));
        QCOMPARE(titulos[3]->text(), u"Pagado este mes"_s);
        QCOMPARE(valores[3]->text(), u"$4,200.00"_s);
        QVERIFY(valores[3]->styleSheet().contains(u"rgba(34, 197, 94, 255)"_s));
    }

    void vacia()
    {
        EscenaCxP s(kCxP);
        QVERIFY(s.abrir(Json::array(), proveedores(), resumenCxP()));
        QVERIFY(s.pagina->textoVacio()->isVisible());
        QCOMPARE(s.pagina->textoVacio()->text(), u"Sin cuentas por pagar"_s);
    }

    void pago()
    {
        EscenaCxP s(kCxP);
        QVERIFY(s.abrir(Json::array({cuentaCxP(u"b1"_s, u"pr1"_s)}), proveedores(), resumenCxP()));
        // The payment path holds the account id, b1, where the list path holds the company id, e1.
        s.e.servidor.responder("POST", "/cxp/b1/pagar",
                               Respuesta::json(cuentaCxP(u"b1"_s, u"pr1"_s)));
        // QPointer turns null when the dialog is destroyed, so the later wait on !d passes only
        // once the dialog is gone, not merely hidden.
        QPointer<DialogoGuardado> d = s.abrirPago(0);
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(u"titulo"_s)->text(), u"Registrar pago al proveedor"_s);
        QVERIFY(muestraTexto(campo(d, "monto"), u"Monto del pago"_s));
        QCOMPARE(d->botonAceptar()->text(), u"Registrar pago"_s);
        campo(d, "monto")->establecerTexto(u"300"_s);
        d->findChild<CampoDropdown<QString> *>(u"metodo"_s)->establecerValor(u"cheque"_s);
        campo(d, "referencia")->establecerTexto(u"CH-12"_s);
        d->botonAceptar()->click();
        QVERIFY(QTest::qWaitFor([&] { return !d; }));
        // Opening the page counts as the first load; the second is the reload that follows a saved
        // payment.
        QVERIFY(s.esperarCargas(2));
        QCOMPARE(s.posts().size(), 1);
        QCOMPARE(s.posts().constFirst().ruta, u"/cxp/b1/pagar"_s);
        // The body is compared byte for byte, so key order and number format count: the typed 300
        // is sent as 300.0. There is no concept key.
        QCOMPARE(s.posts().constFirst().cuerpo,
                 R"({"id_usuario":"u7","monto":300.0,"metodo_pago":"cheque","referencia":"CH-12"})"_ba);
    }

    void nuevaCuenta()
    {
        EscenaCxP s(kCxP);
        QVERIFY(s.abrir(Json::array(), proveedores(), resumenCxP()));
        s.e.servidor.responder("POST", "/cxp", Respuesta::json(cuentaCxP(u"b9"_s, u"pr2"_s)));
        QPointer<DialogoGuardado> d = s.abrirNueva();
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(u"titulo"_s)->text(), u"Nueva cuenta por pagar"_s);
        QVERIFY(muestraTexto(campo(d, "notas"), u"Notas"_s));
        auto *proveedor = d->findChild<CampoDropdown<QString> *>(u"parte"_s);
        QVERIFY(muestraTexto(proveedor, u"Proveedor"_s));
        QCOMPARE(proveedor->combo()->itemText(1), u"Distribuidora Bosch"_s);
        proveedor->establecerValor(u"pr2"_s);
        campo(d, "monto")->establecerTexto(u"5000"_s);
        campo(d, "concepto")->establecerTexto(u"Pedido de balatas"_s);
        d->botonAceptar()->click();
        QVERIFY(QTest::qWaitFor([&] { return !d; }));
        QVERIFY(s.esperarCargas(2));
        // The test never touches the credit days, so 30 is what the dialog supplies by itself. The
        // notes are left blank and their key is left out of the body.
        QCOMPARE(s.posts().constFirst().cuerpo,
                 R"({"id_empresa":"e1","id_proveedor":"pr2","concepto":"Pedido de balatas",)"
                 R"("monto_original":5000.0,"dias_credito":30})"_ba);
    }

    // Its own opener: the payables import, whose accounts reload the list before the message.
    void importarSaldos()
    {
        EscenaCxP s(kCxP);
        RutinasFalsas rutinas;
        QVERIFY(s.abrir(Json::array({cuentaCxP(u"b1"_s, u"pr1"_s)}), proveedores(), resumenCxP()));
        QCOMPARE(s.pagina->botonImportar()->text(), u"Importar saldos iniciales"_s);
        // Replaced only after the page has opened: the first load sees one account and the reload
        // sees two, so two cards at the end prove that the list was refreshed.
        s.e.servidor.responder("GET", kCxP.cuentas,
                               Respuesta::json(Json::array(
                                   {cuentaCxP(u"b1"_s, u"pr1"_s), cuentaCxP(u"b2"_s, u"pr2"_s)})));
        const Json resumenImportacion{{"total_filas", 2},
                                      {"cuentas_creadas", 2},
                                      {"filas_con_error", 0},
                                      {"errores", Json::array()}};
        QVERIFY(importarConResumen(s.pagina.get(), s.pagina->botonImportar(), s.e.servidor,
                                   u"/cxp/e1/importar-saldos"_s, resumenImportacion));
        QCOMPARE(s.e.servidor.cuenta("/cxp/e1/importar-saldos", "POST"), 1);
        // The prefix covers every path under /cxc/, so an import sent to the receivables side
        // would be caught.
        QCOMPARE(s.e.servidor.cuenta(Ruta::prefijo("/cxc/"), "POST"), 0);
        QTRY_VERIFY(barraActual(s.pagina.get()));
        QCOMPARE(barraActual(s.pagina.get())->texto(), u"2 creadas"_s);
        // One request from opening and one from the import; a third would mean a needless reload.
        QCOMPARE(s.e.servidor.cuenta(kCxP.cuentas, "GET"), 2);
        QCOMPARE(s.pagina->tarjetas().size(), 2);
    }

    // The new-payable dialog's own refusals show at the field, as in receivables.
    void nuevaCuentaSinProveedor()
    {
        EscenaCxP s(kCxP);
        QVERIFY(s.abrir(Json::array(), proveedores(), resumenCxP()));
        QPointer<DialogoGuardado> d = s.abrirNueva();
        QVERIFY(d);
        campo(d, "monto")->establecerTexto(u"5000"_s);
        campo(d, "concepto")->establecerTexto(u"Pedido de balatas"_s);
        d->botonAceptar()->click();
        QCOMPARE(d->findChild<CampoDropdown<QString> *>(u"parte"_s)->error(),
                 u"Este campo es obligatorio."_s);
        QVERIFY(esperarCalma()); // a refused form sends nothing
        // d is tested before it is used, since a closed dialog would have left it null.
        QVERIFY(d && d->isVisible());
        QVERIFY(s.posts().isEmpty());
        d->reject();
    }
};

TOVARAL_PRUEBA(TstCuentasPorPagarPage)
#include "tst_cuentas_por_pagar_page.moc"
