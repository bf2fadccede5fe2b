// Dialogs on the screen of a 1280 by 720 monitor at 125 % with a 40 px panel: a work area of
// 1024 by 544 device-independent pixels, the app's window 1024 by 508 inside it. What the person
// must read or press is whole and in view there.
#include "core/utils/json.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/guardias_formulario.h"
#include "core/widgets/tema.h"
#include "escena_demo.h"
#include "pages/devoluciones/desglose_reembolso.h"
#include "pages/devoluciones/dialogo_motivo.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/dispositivos_page.h"
#include "pages/ventas/dialogo_pago.h"
#include "registro_pruebas.h"
#include "servidor_falso.h"
#include "vista_prueba.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

// The app's window on that screen, less its title bar.
const QSize kVentana125(1024, 508);

// Each round delivers the pending layout requests first and then the remaining events, because
// laying out a child can change its size hint and post a new request to its parent.
void asentarDialogo()
{
    // The count is a fixed bound: nothing here checks that the layout has stopped changing, so
    // deeper nesting of layouts could need more rounds.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// The text goes in as key presses, so the field's validator and its edit signals run as they do
// for a person; setText would skip textEdited.
void escribirEn(QLineEdit *campo, const QString &texto)
{
    campo->clear();
    QTest::keyClicks(campo, texto);
}

} // namespace

class TstDialogos125 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        aplicarTema(*qApp);
        instalarGuardiasFormulario(*qApp);
        // When initTestCase fails, Qt Test runs none of the test functions, so no geometry is
        // measured on a screen of another size.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 544));
    }

    // A pairing with no answer: the amber warning and what it means for this PC, every line.
    void avisoDeEmparejamientoEntero()
    {
        // Declared before the page so that the server it holds outlives the page, which is
        // destroyed first.
        EscenaDemo escena;
        ServidorFalso &servidor = escena.servidor();
        servidor.responder("GET", "/dispositivos/12", Respuesta::json(Json::array()));
        // The reply is a valid one, yet the dialog does not get to read it: the delivery mode set
        // before the press closes the connection instead.
        servidor.responder("POST", "/dispositivos/emparejar",
                           Respuesta::json(Json{
                               {"id_dispositivo", 9}, {"nombre", "Caja 1"}, {"secreto", "sec-9"}}));
        DispositivosPage pagina(u"12"_s, u"Refaccionaria El Pistón"_s);
        pagina.resize(kVentana125);
        pagina.show();
        QTRY_VERIFY_WITH_TIMEOUT(!pagina.cargando(), 15000);
        pagina.findChild<QPushButton *>(u"botonEmparejarDispositivo"_s)->click();
        DialogoEmparejar *dialogo = nullptr;
        // The macro evaluates its expression again on each try, so the assignment inside it looks
        // the dialog up anew until it exists and is visible.
        QTRY_VERIFY((dialogo = pagina.findChild<DialogoEmparejar *>()) && dialogo->isVisible());
        dialogo->findChild<CampoTexto *>(u"campoNombre"_s)->establecerTexto(u"Caja 1"_s);
        // The spy is connected before the press, so the guard's signal cannot be missed.
        QSignalSpy revisada(dialogo->guardia(), &GuardiaReenvio::revisada);
        servidor.fijarEntrega(ServidorFalso::Entrega::aplicarYCerrar);
        dialogo->findChild<QPushButton *>(u"botonEmparejar"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!revisada.isEmpty(), 15000);
        servidor.fijarEntrega(ServidorFalso::Entrega::normal);
        auto *aviso = dialogo->findChild<QLabel *>(u"errorEmparejar"_s);
        // The explanation is the tail of the label, which makes it the part cut off first when the
        // label gets too little height.
        QVERIFY(aviso->text().endsWith(DialogoEmparejar::textoSinCodigo()));
        QTRY_VERIFY(textoEnteroEn(dialogo, aviso));
        QVERIFY(dialogo->height() <= altoMaximoDialogo(dialogo));
        QVERIFY(aLaVistaEn(dialogo, dialogo->findChild<QPushButton *>(u"botonEmparejar"_s)));
    }

    // "Procesar devolución" with the warning about the customer's account: its last line too.
    void avisoDeDevolucionEntero()
    {
        QWidget ventana;
        ventana.resize(kVentana125);
        ventana.show();
        DesgloseReembolso desglose;
        desglose.monto = 1250;
        desglose.reembolso = 1250;
        // The dialog takes a coroutine to send with; this one ends at once, and the test does not
        // press the button that would run it.
        DialogoDevolucion::Envio enviar = [](QString, QString) -> QCoro::Task<> { co_return; };
        auto *dialogo = new DialogoDevolucion(
            desglose,
            u"No se pudo consultar la cuenta por cobrar de esta venta. Si el cliente aún debe "
            u"parte de ella, esa parte se descuenta de su cuenta y no se le entrega."_s,
            std::move(enviar), &ventana);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        asentarDialogo();
        QLabel *texto = nullptr;
        // Boxes that are hidden are passed over, so the text measured belongs to a notice that is
        // shown.
        for (auto *caja : dialogo->findChildren<CajaAviso *>())
            if (!caja->isHidden())
                texto = caja->findChild<QLabel *>(u"textoCajaAviso"_s);
        QVERIFY(texto);
        QVERIFY(textoEnteroEn(dialogo, texto));
        // If a check above returns early, the dialog is still destroyed, as a child of the window.
        delete dialogo;
    }

    // "Cobrar venta" with cash and card: the whole content without a scroll bar of its own, every
    // figure in view.
    void cobroConDosMetodos_data()
    {
        QTest::addColumn<bool>("conCambio");
        QTest::newRow("efectivo con cambio y tarjeta") << true;
        QTest::newRow("efectivo exacto y tarjeta") << false;
    }
    void cobroConDosMetodos()
    {
        QFETCH(bool, conCambio);
        QWidget ventana;
        ventana.resize(kVentana125);
        ventana.show();
        auto *dialogo = new DialogoPago(1234.5, std::nullopt, &ventana);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        // The first line covers 734.50 of 1234.50 and leaves 500.00 for the second; 800 received
        // in cash then means 65.50 of change.
        escribirEn(dialogo->campoMonto(0), u"734.50"_s);
        if (conCambio)
            escribirEn(dialogo->campoRecibido(0), u"800"_s);
        dialogo->agregarLinea();
        // The second line has just been added, so the heights are read after the layouts have run
        // again.
        asentarDialogo();
        QVERIFY(dialogo->height() <= altoMaximoDialogo(dialogo));
        auto *cuerpo = dialogo->findChild<QScrollArea *>(u"cuerpoDialogo"_s);
        // A maximum of 0 means the content fits the viewport, with nothing left to scroll.
        QCOMPARE(cuerpo->verticalScrollBar()->maximum(), 0);
        QList<QWidget *> piezas{dialogo->findChild<QLabel *>(u"totalACobrar"_s),
                                dialogo->campoMonto(0),
                                dialogo->campoMonto(1),
                                dialogo->botonAgregar(),
                                dialogo->filaCubierto(),
                                dialogo->filaFaltante(),
                                dialogo->botonConfirmar()};
        // The change figures are required only in the row where more cash is received than
        // charged.
        if (conCambio)
            piezas << dialogo->textoCambioLinea(0) << dialogo->filaCambio();
        // The null test comes first, so a piece that was not found fails with "?" for its name
        // instead of crashing; as_const keeps the loop from detaching the list.
        for (QWidget *w : std::as_const(piezas))
            QVERIFY2(w && aLaVistaEn(dialogo, w), qPrintable(w ? w->objectName() : u"?"_s));
        delete dialogo;
    }
};

// The size given here has to stay equal to the one initTestCase compares, or the whole class fails
// at its start.
TOVARAL_PRUEBA_CON(TstDialogos125, ::tvx::test::usarPantallaDePrueba(QSize(1024, 544));
                   QTEST_MAIN_SETUP())
#include "tst_dialogos_125.moc"
