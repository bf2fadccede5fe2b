// The invoicing page's history tab against the fake server: the count and pages, the badges and
// the actions each invoice offers, the cancellation and the confirmation with their dialogs, and
// the follow-ups that must never reach the PAC twice.
#include "core/utils/fechas.h"
#include "core/utils/json.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "esperas.h"
#include "facturacion_prueba.h"
#include "pages/facturacion/dialogos_factura.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

bool historialListo(const PaginaFacturacion &p)
{
    return QTest::qWaitFor([&p] { return p.historial() && !p.historial()->cargando(); }, 20000);
}

// A dialog may open a moment after the click, so this polls with the default timeout of
// QTest::qWaitFor and returns null if none shows. findChild() takes the first match, so an earlier
// dialog of the same type must be gone before the next lookup.
template <typename D> D *dialogoHistorial(QWidget *donde)
{
    D *dialogo = nullptr;
    if (!QTest::qWaitFor([&] { return (dialogo = donde->findChild<D *>()) && dialogo->isVisible(); }))
        return nullptr;
    return dialogo;
}

// The button is found by object name and used without a check, so the dialog must have one with
// that name.
void pulsar(QDialog *dialogo, const QString &nombre)
{
    dialogo->findChild<QPushButton *>(nombre)->click();
}

} // namespace

class TstFacturacionHistorial : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { establecerZonaHorariaActiva(kZonaPorDefecto); }

    // 45 invoices give pages of 20, 20 and 5. The header counts the whole list, so it still says
    // 45 on the last page.
    void cuentaYPaginas()
    {
        PaginaFacturacion p(
            [](ServidorFalso &s) { s.responder("GET", kRutaFacturas, Respuesta::json(facturas(45))); },
            2);
        QVERIFY(historialListo(p));
        HistorialFacturasTab *tab = p.historial();
        QCOMPARE(tab->encabezado()->text(), u"45 factura(s)"_s);
        QCOMPARE(tab->tarjetas().size(), 20);
        const auto &t = tab->tarjetas()[0];
        QCOMPARE(t.titulo->text(), u"A-1 · Público en general"_s);
        QCOMPARE(t.subtitulo->text(), u"V-101 · 02/04/24 10:30"_s);
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->tarjetas().size(), 20);
        tab->paginacion()->botonSiguiente()->click();
        QCOMPARE(tab->tarjetas().size(), 5);
        QCOMPARE(tab->encabezado()->text(), u"45 factura(s)"_s);
    }

    // Each row is one invoice and what its card must offer. The three booleans say whether the
    // confirm, verify and cancel buttons exist at all, not whether they are enabled.
    void tarjetas_data()
    {
        QTest::addColumn<QByteArray>("factura");
        QTest::addColumn<QString>("insignia");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<bool>("verificar");
        QTest::addColumn<bool>("cancelar");
        QTest::addColumn<QString>("subtitulo");
        // The subtitle has a default because the rows share one folio and date; the row without a
        // date passes its own.
        auto fila = [](const char *nombre, Json f, const char *insignia, QRgb color, bool confirmar,
                       bool verificar, bool cancelar, const QString &subtitulo = u"V-101 · 02/04/24 10:30"_s) {
            QTest::newRow(nombre) << QByteArray::fromStdString(f.dump()) << QString::fromUtf8(insignia)
                                  << QColor(color) << confirmar << verificar << cancelar << subtitulo;
        };
        fila("timbrada", factura(1), "TIMBRADA", 0xFF22C55E, false, false, true);
        Json cancelado = factura(1);
        // The PAC already reports the cancellation, so the button goes away even though the state
        // still reads timbrada; a second cancellation would reach the PAC again.
        cancelado["estado_cancelacion_pac"] = "cancelado";
        fila("timbrada ya cancelada en el PAC", cancelado, "TIMBRADA", 0xFF22C55E, false, false, false);
        Json pendiente = factura(1, "cancelada");
        // Cancelled here but still en_proceso at the PAC: this is the case that offers the verify
        // button.
        pendiente["estado_cancelacion_pac"] = "en_proceso";
        fila("cancelada con el PAC pendiente", pendiente, "CANCELADA", 0xFF6B7280, false, true, false);
        fila("pendiente", factura(1, "pendiente"), "PENDIENTE", 0xFFF59E0B, false, false, false);
        // An unknown state is shown in capitals with a grey badge and offers no action, so a new
        // server state cannot trigger one by accident.
        fila("otro estado", factura(1, "en_revision"), "EN_REVISION", 0xFF9CA3AF, false, false, false);
        // Confirming a stamped invoice as not stamped would let the sale be invoiced twice.
        Json ambiguaTimbrada = factura(1);
        ambiguaTimbrada["es_error_ambiguo"] = true;
        fila("ambigua timbrada", ambiguaTimbrada, "TIMBRADA", 0xFF22C55E, false, false, true);
        Json ambiguaError = factura(1, "error");
        // An ambiguous error is where the user can settle the matter: the confirm button appears
        // because the state is error and there is no fiscal UUID.
        ambiguaError["es_error_ambiguo"] = true;
        fila("ambigua en error", ambiguaError, "ERROR", 0xFFEF4444, true, false, false);
        Json ambiguaConUuid = factura(1, "error");
        ambiguaConUuid["es_error_ambiguo"] = true;
        // A UUID means the stamp did happen, so the same ambiguous error no longer offers to
        // confirm that it did not.
        ambiguaConUuid["uuid_fiscal"] = "UUID-1";
        fila("ambigua con uuid", ambiguaConUuid, "ERROR", 0xFFEF4444, false, false, false);
        Json sinFecha = factura(1);
        sinFecha.erase("fecha_creacion");
        fila("sin fecha", sinFecha, "TIMBRADA", 0xFF22C55E, false, false, true, u"V-101 · —"_s);
    }
    void tarjetas()
    {
        QFETCH(QByteArray, factura);
        QFETCH(QString, insignia);
        QFETCH(QColor, color);
        QFETCH(bool, confirmar);
        QFETCH(bool, verificar);
        QFETCH(bool, cancelar);
        QFETCH(QString, subtitulo);
        PaginaFacturacion p(
            [&factura](ServidorFalso &s) {
                s.responder("GET", kRutaFacturas,
                            Respuesta::cruda("[" + factura + "]", "application/json"));
            },
            2);
        QVERIFY(historialListo(p));
        const auto &t = p.historial()->tarjetas().constFirst();
        QCOMPARE(t.insignia->text(), insignia);
        // HexArgb writes the alpha too, so 0xFF22C55E is looked for as #ff22c55e.
        QVERIFY(t.insignia->styleSheet().contains(u"color: "_s + color.name(QColor::HexArgb)));
        QCOMPARE(t.subtitulo->text(), subtitulo);
        // The card holds a null pointer for an action it does not offer, so the comparison is on
        // the pointer itself.
        QCOMPARE(bool(t.confirmar), confirmar);
        QCOMPARE(bool(t.verificar), verificar);
        QCOMPARE(bool(t.cancelar), cancelar);
        QVERIFY(!t.tarjeta->expandida());
        QTest::mouseClick(t.tarjeta->encabezado(), Qt::LeftButton);
        QVERIFY(t.tarjeta->expandida());
        // The body gets a uuid label if the invoice carries the key. contains() searches the raw
        // JSON text of the row for it.
        QCOMPARE(t.tarjeta->findChildren<QLabel *>(u"uuid"_s).size(),
                 factura.contains("uuid_fiscal") ? 1 : 0);
    }

    void cancelar_data()
    {
        QTest::addColumn<QString>("cancelacionPac"); // empty: absent
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<QColor>("color");
        // Without a PAC state the cancellation counts as final, the same as with cancelado. With
        // en_proceso the bar turns to the warning colour and quotes the state.
        QTest::newRow("sin estado del PAC") << QString() << u"Factura cancelada"_s << QColor(colores::exito);
        QTest::newRow("cancelado") << u"cancelado"_s << u"Factura cancelada"_s << QColor(colores::exito);
        QTest::newRow("en proceso")
            << u"en_proceso"_s
            << u"Cancelación enviada -- el PAC la reporta como \"en_proceso\", todavía no es definitiva"_s
            << QColor(colores::aviso);
    }
    void cancelar()
    {
        QFETCH(QString, cancelacionPac);
        QFETCH(QString, mensaje);
        QFETCH(QColor, color);
        PaginaFacturacion p(
            [](ServidorFalso &s) { s.responder("GET", kRutaFacturas, Respuesta::json(facturas(1))); },
            2);
        QVERIFY(historialListo(p));
        HistorialFacturasTab *tab = p.historial();
        Json respuesta = factura(1, "cancelada");
        if (!cancelacionPac.isEmpty())
            respuesta["estado_cancelacion_pac"] = cancelacionPac.toStdString();
        p.e.servidor.responder("POST", "/facturacion/F1/cancelar", Respuesta::json(respuesta));

        // Dismissed, the dialog sends nothing.
        tab->tarjetas()[0].cancelar->click();
        auto *dialogo = dialogoHistorial<DialogoCancelarFactura>(tab);
        QVERIFY(dialogo);
        QCOMPARE(dialogo->windowTitle(), u"Cancelar factura A-1"_s);
        QCOMPARE(dialogo->campoMotivo()->combo()->currentText(), u"02 - Errores sin relación"_s);
        QTest::keyClick(dialogo, Qt::Key_Escape);
        QTRY_VERIFY(!tab->findChild<DialogoCancelarFactura *>());
        tab->tarjetas()[0].cancelar->click();
        QVERIFY((dialogo = dialogoHistorial<DialogoCancelarFactura>(tab)));
        // The second way out, the dialog's close button, must send as little as Escape does.
        pulsar(dialogo, u"botonCerrar"_s);
        QTRY_VERIFY(!tab->findChild<DialogoCancelarFactura *>());
        QVERIFY(esperarCalma()); // a closed dialog sends nothing
        QCOMPARE(p.e.servidor.cuenta("/facturacion/F1/cancelar"), 0);

        tab->tarjetas()[0].cancelar->click();
        QVERIFY((dialogo = dialogoHistorial<DialogoCancelarFactura>(tab)));
        pulsar(dialogo, u"botonConfirmar"_s);
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab), mensaje);
        QCOMPARE(PaginaFacturacion::colorBarra(tab), color);
        // The body holds the bare code 02, not the text shown in the combo.
        QCOMPARE(p.e.servidor.solicitudesA("/facturacion/F1/cancelar", "POST").constFirst().cuerpo,
                 R"({"motivo":"02"})"_ba);
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaFacturas), 2);
    }

    void dobleClicEnviaUnaCancelacion()
    {
        Json pendiente = factura(1, "cancelada");
        pendiente["estado_cancelacion_pac"] = "en_proceso";
        PaginaFacturacion p(
            [&pendiente](ServidorFalso &s) {
                s.responder("GET", kRutaFacturas, Respuesta::json(Json::array({pendiente})));
            },
            2);
        QVERIFY(historialListo(p));
        HistorialFacturasTab *tab = p.historial();
        // The 500 ms delay keeps the first request open while the second click is made.
        p.e.servidor.responder("PUT", "/facturacion/F1/verificar-cancelacion",
                               Respuesta::json(factura(1, "cancelada")).conDemora(500ms));
        QPushButton *verificar = tab->tarjetas()[0].verificar;
        verificar->click();
        // The mark is kept by invoice id and must be set before click() returns, since the second
        // click follows with no wait.
        QVERIFY(tab->ocupada(u"F1"_s));
        QVERIFY(!tab->tarjetas()[0].verificar->isEnabled());
        // The button is looked up again because marking the invoice busy may rebuild the cards;
        // the old pointer may no longer belong to the one on screen.
        verificar = tab->tarjetas()[0].verificar;
        verificar->click();
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab),
                     u"El SAT ya confirma la cancelación -- factura marcada como cancelada"_s);
        QTRY_VERIFY(!tab->ocupada(u"F1"_s));
        QCOMPARE(p.e.servidor.cuenta("/facturacion/F1/verificar-cancelacion"), 1);
        // The fake list still holds the invoice as en_proceso, so its card keeps the verify button
        // and it must be usable again.
        QVERIFY(tab->tarjetas()[0].verificar->isEnabled());
    }

    void respuestaIlegibleYFalla_data()
    {
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("mensaje");
        QTest::addColumn<bool>("recarga");
        QTest::newRow("2xx ilegible")
            << 200 << u"La solicitud se envió al PAC; su resultado aparecerá en el Historial."_s << true;
        // The failure shows the server's text in the bar and fetches nothing, whereas the
        // unreadable 200 is reported as sent and the list is loaded again to show the real state.
        QTest::newRow("falla") << 502 << u"PAC caído"_s << false;
    }
    void respuestaIlegibleYFalla()
    {
        QFETCH(int, estado);
        QFETCH(QString, mensaje);
        QFETCH(bool, recarga);
        PaginaFacturacion p(
            [](ServidorFalso &s) { s.responder("GET", kRutaFacturas, Respuesta::json(facturas(1))); },
            2);
        QVERIFY(historialListo(p));
        HistorialFacturasTab *tab = p.historial();
        // A lone brace with status 200 stands for an answer that arrived but cannot be parsed.
        p.e.servidor.responder("POST", "/facturacion/F1/cancelar",
                               estado == 200 ? Respuesta::cruda("{", "application/json")
                                             : Respuesta::error(estado, u"PAC caído"_s));
        tab->tarjetas()[0].cancelar->click();
        auto *dialogo = dialogoHistorial<DialogoCancelarFactura>(tab);
        QVERIFY(dialogo);
        pulsar(dialogo, u"botonConfirmar"_s);
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab), mensaje);
        // The invoice is released after both outcomes; the bar text may appear first, so this is
        // polled before the counts are read.
        QTRY_VERIFY(!tab->ocupada(u"F1"_s));
        QCOMPARE(p.e.servidor.cuenta(kRutaFacturas), recarga ? 2 : 1);
        QVERIFY(tab->tarjetas()[0].cancelar->isEnabled());
    }

    void confirmarNoTimbrada()
    {
        Json ambigua = factura(1, "error");
        ambigua["es_error_ambiguo"] = true;
        PaginaFacturacion p(
            [&ambigua](ServidorFalso &s) {
                s.responder("GET", kRutaFacturas, Respuesta::json(Json::array({ambigua})));
            },
            2);
        QVERIFY(historialListo(p));
        HistorialFacturasTab *tab = p.historial();
        p.e.servidor.responder("PUT", "/facturacion/F1/confirmar-no-timbrada",
                               Respuesta::json(factura(1, "error")));
        tab->tarjetas()[0].confirmar->click();
        auto *dialogo = dialogoHistorial<DialogoConfirmarNoTimbrada>(tab);
        QVERIFY(dialogo);
        // The dialog names the invoice, because confirming a stamped one by mistake would open the
        // way to a second invoice for the same sale.
        QVERIFY(dialogo->findChild<QLabel *>(u"mensaje"_s)->text().contains(u"que la factura A-1 de verdad NO se timbró"_s));
        pulsar(dialogo, u"botonCerrar"_s);
        QTRY_VERIFY(!tab->findChild<DialogoConfirmarNoTimbrada *>());
        QVERIFY(esperarCalma()); // a closed dialog sends nothing
        // Closing must leave the invoice as it is; the check comes after esperarCalma() so a late
        // request would still be counted.
        QCOMPARE(p.e.servidor.cuenta("/facturacion/F1/confirmar-no-timbrada"), 0);

        tab->tarjetas()[0].confirmar->click();
        QVERIFY((dialogo = dialogoHistorial<DialogoConfirmarNoTimbrada>(tab)));
        pulsar(dialogo, u"botonConfirmar"_s);
        QTRY_COMPARE(PaginaFacturacion::textoBarra(tab),
                     u"Confirmado -- ya puedes reintentar generar la factura desde la venta"_s);
        QTRY_COMPARE(p.e.servidor.cuenta(kRutaFacturas), 2);
        // One PUT in all, counting the dialog that was closed first.
        QCOMPARE(p.e.servidor.cuenta("/facturacion/F1/confirmar-no-timbrada", "PUT"), 1);
    }
};

TOVARAL_PRUEBA(TstFacturacionHistorial)
#include "tst_facturacion_historial.moc"
