// The payment dialog driven through its controls: lines, change, tolerances, credit, refusals.
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "pages/ventas/dialogo_pago.h"
#include "pages/ventas/piezas_ventas.h"
#include "registro_pruebas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// A customer passed to the dialog is what gives it the credit checkbox; sales opened with nullopt
// have none. The name matters too: the credit test looks for a label that ends in "Taller Rosa".
Cliente clienteRosa()
{
    Cliente cliente;
    cliente.idCliente = u"c-1"_s;
    cliente.nombre = u"Taller Rosa"_s;
    return cliente;
}

// Types key by key after clearing, so the dialog reacts to every partial text: "500" passes
// through empty, "5" and "50". An empty text just leaves the field cleared. QVERIFY returns from
// this helper alone, so after a null field the calling test goes on with the failure recorded.
void escribirCampo(QLineEdit *campo, const QString &texto)
{
    QVERIFY(campo);
    campo->clear();
    QTest::keyClicks(campo, texto);
}

// The three colours come from the constants of the row class itself, so a change of palette there
// does not break the comparisons here.
QColor normal()
{
    return QColor(FilaResumenPago::colorNormal);
}
QColor alerta()
{
    return QColor(FilaResumenPago::colorAlerta);
}
QColor exito()
{
    return QColor(FilaResumenPago::colorExito);
}

// The two levels of optional tell three states apart: outer empty while the dialog is still open,
// outer set with inner empty once it closed without a sale, and both set after a confirmation.
struct Abierto
{
    std::optional<std::optional<ResultadoDialogoPago>> resultado;
};

// The shared pointer is taken by value, so the suspended coroutine keeps its target alive and can
// write to it even if the test function has already returned on a failed check.
QCoro::Task<> abrir(QWidget *padre, double total, std::optional<Cliente> cliente,
                    std::shared_ptr<Abierto> destino)
{
    destino->resultado = co_await DialogoPago::pedir(padre, total, std::move(cliente));
}

} // namespace

class TstDialogoPago : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so that the sizes and positions measured further down are
    // those of the themed widgets.
    void initTestCase() { aplicarTema(*qApp); }

    void ventaCubiertaEnEfectivo()
    {
        DialogoPago dialogo(100, std::nullopt);
        QCOMPARE(dialogo.cantidadLineas(), 1);
        QCOMPARE(dialogo.metodoLinea(0), u"efectivo"_s);
        QCOMPARE(dialogo.campoMonto(0)->text(), u"100.00"_s);
        QCOMPARE(dialogo.campoRecibido(0)->text(), u"100.00"_s);
        // Both accessors return null for a control that does not exist: no credit without a
        // customer, and no "Quitar" while there is a single line.
        QVERIFY(!dialogo.casillaCredito());
        QVERIFY(!dialogo.botonQuitar(0));
        QCOMPARE(dialogo.filaCubierto()->etiqueta(), u"Cubierto"_s);
        QCOMPARE(dialogo.filaCubierto()->textoMonto(), u"$100.00"_s);
        // A difference of exactly zero carries the label for an excess, not the one for a
        // shortage; the normal colour is what tells the cashier that nothing is wrong.
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), u"Cubierto de más"_s);
        QCOMPARE(dialogo.filaFaltante()->textoMonto(), u"$0.00"_s);
        QCOMPARE(dialogo.filaFaltante()->color(), normal());
        // The dialog is never shown in this test, so isVisible() would be false for every child.
        // isHidden() reads the row's own flag and works without a window.
        QVERIFY(dialogo.filaCambio()->isHidden());
        QVERIFY(dialogo.botonConfirmar()->isEnabled());

        dialogo.botonConfirmar()->click();
        QCOMPARE(dialogo.result(), int(QDialog::Accepted));
        const auto resultado = dialogo.resultado();
        QVERIFY(resultado);
        QCOMPARE(resultado->pagos.size(), 1);
        QCOMPARE(resultado->pagos[0].metodoPago, u"efectivo"_s);
        QCOMPARE(resultado->pagos[0].monto, 100.0);
        // The received amount is reported even when it equals the amount due; it is left empty
        // just when the field is blank, as the "en blanco" row below expects.
        QCOMPARE(resultado->pagos[0].montoRecibido, std::optional<double>(100.0));
        QVERIFY(!resultado->diasCredito);
    }

    // The columns are fetched by name and type in recibidoYCambio(), so both functions must change
    // together. The sale is 100 in each row, which makes the expected change the received amount
    // minus 100.
    void recibidoYCambio_data()
    {
        QTest::addColumn<QString>("recibido");
        QTest::addColumn<double>("cambio");
        QTest::addColumn<std::optional<double>>("montoRecibido");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::newRow("500 da 400 de cambio")
            << u"500"_s << 400.0 << std::optional(500.0) << QString();
        // A comma followed by one digit is a decimal comma: 150,5 reads as 150.5 and leaves 50.5
        // of change.
        QTest::newRow("con coma") << u"150,5"_s << 50.5 << std::optional(150.5) << QString();
        QTest::newRow("exacto") << u"100"_s << 0.0 << std::optional(100.0) << QString();
        // Blank is no error: the sale goes through with no received amount, which is kept distinct
        // from having received 0.
        QTest::newRow("en blanco") << QString() << 0.0 << std::optional<double>() << QString();
        QTest::newRow("menos que el monto")
            << u"50"_s << 0.0 << std::optional<double>()
            << DialogoPago::textoRecibidoInsuficiente();
        // -200 is also less than 100, so this row fixes which message wins: the one about negative
        // amounts, not the one about receiving too little.
        QTest::newRow("negativo") << u"-200"_s << 0.0 << std::optional<double>()
                                  << DialogoPago::textoMontoNegativo();
        QTest::newRow("no es número")
            << u"abc"_s << 0.0 << std::optional<double>() << textoMontoIlegible();
        // The text could mean one thousand or one with three decimals, so it is refused instead of
        // picking a reading.
        QTest::newRow("mil con coma")
            << u"1,000"_s << 0.0 << std::optional<double>() << textoMontoIlegible();
        QTest::newRow("con signo de pesos")
            << u"$500"_s << 0.0 << std::optional<double>() << textoMontoIlegible();
    }
    void recibidoYCambio()
    {
        QFETCH(QString, recibido);
        QFETCH(double, cambio);
        QFETCH(std::optional<double>, montoRecibido);
        QFETCH(QString, error);
        DialogoPago dialogo(100, std::nullopt);
        escribirCampo(dialogo.campoRecibido(0), recibido);
        // The rows with change all leave some to hand back; the others expect the line to have no
        // change label at all, while the summary row exists and is merely hidden.
        if (cambio > 0) {
            QCOMPARE(dialogo.cambioTotal(), cambio);
            QVERIFY(dialogo.textoCambioLinea(0));
            // The amount is formatted with two decimals, so 50.5 is expected as "$50.50".
            QCOMPARE(dialogo.textoCambioLinea(0)->text(),
                     u"Cambio de esta línea: $%1"_s.arg(cambio, 0, 'f', 2));
            QVERIFY(!dialogo.filaCambio()->isHidden());
            QCOMPARE(dialogo.filaCambio()->etiqueta(), u"Cambio a entregar"_s);
            QCOMPARE(dialogo.filaCambio()->color(), exito());
        } else {
            QVERIFY(!dialogo.textoCambioLinea(0));
            QVERIFY(dialogo.filaCambio()->isHidden());
        }
        // Clicking a disabled button does nothing, so a refused row ends without a result whether
        // the button was disabled while typing or the click itself found the error.
        dialogo.botonConfirmar()->click();
        const auto resultado = dialogo.resultado();
        if (!error.isEmpty()) {
            // Refused at the line, never sent as a smaller or empty amount.
            QVERIFY(!resultado);
            QVERIFY(!dialogo.botonConfirmar()->isEnabled());
            QVERIFY(dialogo.textoErrorLinea(0));
            QCOMPARE(dialogo.textoErrorLinea(0)->text(), error);
            return;
        }
        QVERIFY(!dialogo.textoErrorLinea(0));
        QVERIFY(resultado);
        QCOMPARE(resultado->pagos.size(), 1);
        QCOMPARE(resultado->pagos[0].monto, 100.0); // the change never raises the amount
        QCOMPARE(resultado->pagos[0].montoRecibido, montoRecibido);
    }

    // "Cambio a entregar" and "Confirmar venta" keep their place while the cashier types.
    void nadaSeMueveAlEscribir()
    {
        QWidget ventana;
        ventana.resize(1280, 720);
        ventana.show();
        // The window owns the dialog, so it is destroyed with it when a failed check returns
        // early; the delete at the end covers the normal path.
        auto *dialogo = new DialogoPago(100, std::nullopt, &ventana);
        dialogo->show();
        // Positions are final only after the window is on screen and its pending events have run;
        // a baseline taken earlier would differ for reasons unrelated to typing.
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        QCoreApplication::processEvents();
        // The position is relative to the dialog, so a move of the whole window would not count as
        // a shift of the button.
        const QPoint antes = dialogo->botonConfirmar()->mapTo(dialogo, QPoint());
        const QSize tamano = dialogo->size();
        // With 100 due, the texts walk through each state of the line: 5 and 50 are too little,
        // 500 gives change, "abc" cannot be read and 100 is exact. Messages come and go between
        // them, and the button must hold its place throughout.
        for (const QString &texto : {u"5"_s, u"50"_s, u"500"_s, u"50"_s, u"abc"_s, u"100"_s}) {
            escribirCampo(dialogo->campoRecibido(0), texto);
            QCoreApplication::processEvents();
            QCOMPARE(dialogo->botonConfirmar()->mapTo(dialogo, QPoint()), antes);
            QCOMPARE(dialogo->size(), tamano);
            QVERIFY(dialogo->botonConfirmar()->isVisible());
        }
        // The loop ends on an exact amount, which hides the change row, so change is produced
        // again before its position is checked.
        escribirCampo(dialogo->campoRecibido(0), u"500"_s);
        QCoreApplication::processEvents();
        QVERIFY(dialogo->filaCambio()->isVisible());
        // The change row lies wholly inside the visible part of the dialog.
        const QRect fila(dialogo->filaCambio()->mapTo(dialogo, QPoint()),
                         dialogo->filaCambio()->size());
        QVERIFY(dialogo->rect().contains(fila));
        delete dialogo;
    }

    // One layout whatever the method: a change of method moves nothing, and a second method
    // only adds its card below the first; the dialog grows with it while the screen has room,
    // with nothing scrolled out of view.
    void unaDisposicionParaTodoMetodo()
    {
        QWidget ventana;
        ventana.resize(1024, 508); // the app's window on a 1280 by 720 screen at 125 %
        ventana.show();
        auto *dialogo = new DialogoPago(1234.5, std::nullopt, &ventana);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        // A changed layout is recalculated through a posted LayoutRequest event. Delivering those
        // first and then the remaining events makes the geometry read afterwards current.
        const auto asentar = [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        };
        asentar();
        const auto lugar = [dialogo](const QWidget *w) {
            return QRect(w->mapTo(dialogo, QPoint(0, 0)), w->size());
        };
        // The order matters: the first three pieces lie above any added card and must stay put,
        // while the last two lie below it and move down. The check after adding a line relies on
        // this by comparing the first three alone.
        const auto piezas = [&] {
            return QList<QRect>{lugar(dialogo->findChild<QLabel *>(u"totalACobrar"_s)),
                                lugar(dialogo->campoMetodo(0)), lugar(dialogo->campoMonto(0)),
                                lugar(dialogo->filaCubierto()), lugar(dialogo->botonConfirmar())};
        };
        const QList<QRect> antes = piezas();
        const QSize tamano = dialogo->size();

        // A card line has no received field, unlike a cash one, so this switch is the one that
        // would shift the pieces if the layout depended on the method.
        dialogo->cambiarMetodo(0, DialogoPago::metodoTarjeta());
        asentar();
        QCOMPARE(piezas(), antes);
        QCOMPARE(dialogo->size(), tamano);
        dialogo->cambiarMetodo(0, DialogoPago::metodoEfectivo());
        asentar();
        QCOMPARE(piezas(), antes);

        dialogo->agregarLinea();
        asentar();
        // The growth may arrive over several turns of the event loop, so it is polled for instead
        // of being read once.
        QTRY_VERIFY(dialogo->height() > tamano.height());
        asentar();
        QCOMPARE(piezas().mid(0, 3), antes.mid(0, 3)); // no band under the title
        auto *cuerpo = dialogo->findChild<QScrollArea *>(u"cuerpoDialogo"_s);
        // A scroll bar whose maximum is 0 has no range to move in: the body shows all of its
        // content with two cards in it.
        QCOMPARE(cuerpo->verticalScrollBar()->maximum(), 0);
        // The accessors return different widget types, and an initializer list needs a single one,
        // hence the casts.
        for (QWidget *w : {static_cast<QWidget *>(dialogo->campoMonto(1)),
                           static_cast<QWidget *>(dialogo->filaCubierto()),
                           static_cast<QWidget *>(dialogo->botonConfirmar())})
            QVERIFY(dialogo->rect().contains(lugar(w)));
        delete dialogo;
    }

    // At 125 % a 1280 by 720 screen (its work area 1024 by 544 device-independent pixels) gives
    // a dialog at most 504 tall (the frame keeps 40 for the window's title bar): Monto,
    // Recibido, "Cubierto" and the change are in view there without scrolling.
    void cabeEnUnaPantallaDe1280x720Al125()
    {
        QWidget ventana;
        ventana.resize(1024, 508);
        ventana.show();
        auto *dialogo = new DialogoPago(1234.5, std::nullopt, &ventana);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));
        // 1500 received for 1234.50 leaves 265.50 of change, so the change texts, which would
        // otherwise be absent or hidden, take up their space in the measurement.
        escribirCampo(dialogo->campoRecibido(0), u"1500"_s);
        // The height is capped at 504 and never raised, so a dialog that is already shorter is
        // measured as it is.
        dialogo->resize(dialogo->width(), std::min(dialogo->height(), 544 - 40));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Inside the dialog and inside every scrolling box around it.
        const auto aLaVista = [dialogo](QWidget *w) {
            if (!w->isVisibleTo(dialogo))
                return false;
            // Lying inside the dialog's rectangle is not enough, because a scroll area clips what
            // lies beyond its viewport. Each scrolling ancestor is therefore checked on the way up
            // to the dialog.
            for (QWidget *caja = w->parentWidget(); caja && caja != dialogo;
                 caja = caja->parentWidget()) {
                auto *area = qobject_cast<QAbstractScrollArea *>(caja);
                if (area && !area->viewport()->rect().contains(
                                QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size())))
                    return false;
            }
            return dialogo->rect().contains(QRect(w->mapTo(dialogo, QPoint(0, 0)), w->size()));
        };
        // The label exists only while the line has change, so this guards the pointer that the
        // loop below dereferences.
        QVERIFY(dialogo->textoCambioLinea(0));
        for (QWidget *w : {static_cast<QWidget *>(dialogo->campoMonto(0)),
                           static_cast<QWidget *>(dialogo->campoRecibido(0)),
                           static_cast<QWidget *>(dialogo->filaCubierto()),
                           static_cast<QWidget *>(dialogo->textoCambioLinea(0)),
                           static_cast<QWidget *>(dialogo->filaCambio()),
                           static_cast<QWidget *>(dialogo->botonConfirmar())})
            QVERIFY2(aLaVista(w), qPrintable(w->objectName()));
        delete dialogo;
    }

    // The amount typed on a single line of a 100 sale without customer.
    void tolerancias_data()
    {
        // The shortage or excess is shown as a positive amount under a label that gives its
        // direction. The alert flag is the opposite of being able to confirm in all of these rows.
        QTest::addColumn<QString>("monto");
        QTest::addColumn<bool>("puede");
        QTest::addColumn<QString>("etiqueta");
        QTest::addColumn<QString>("cantidad");
        QTest::addColumn<bool>("enAlerta");
        // The gap of 0.004 is below half a cent and shows as $0.00, so it counts as covered; the
        // next row, a full cent short, does not.
        QTest::newRow("99.996 cubre")
            << u"99.996"_s << true << u"Cubierto de más"_s << u"$0.00"_s << false;
        QTest::newRow("99.99 no cubre")
            << u"99.99"_s << false << u"Falta por cubrir"_s << u"$0.01"_s << true;
        QTest::newRow("coma decimal")
            << u"100,0"_s << true << u"Cubierto de más"_s << u"$0.00"_s << false;
        // A comma and three digits has two readings: refused, counted as nothing.
        QTest::newRow("coma y tres cifras")
            << u"99,996"_s << false << u"Falta por cubrir"_s << u"$100.00"_s << true;
        // Covering too much blocks the sale as well: a payment line may not exceed what is due,
        // and extra cash belongs in the received field.
        QTest::newRow("de más") << u"100.5"_s << false << u"Cubierto de más"_s << u"$0.50"_s
                                << true;
        QTest::newRow("texto cuenta 0")
            << u"abc"_s << false << u"Falta por cubrir"_s << u"$100.00"_s << true;
        // Read as a number in scientific notation this would be exactly 100 and would cover the
        // sale; it is expected to count as unreadable instead.
        QTest::newRow("exponente cuenta 0")
            << u"1e2"_s << false << u"Falta por cubrir"_s << u"$100.00"_s << true;
    }
    void tolerancias()
    {
        QFETCH(QString, monto);
        QFETCH(bool, puede);
        QFETCH(QString, etiqueta);
        QFETCH(QString, cantidad);
        QFETCH(bool, enAlerta);
        DialogoPago dialogo(100, std::nullopt);
        escribirCampo(dialogo.campoMonto(0), monto);
        QCOMPARE(dialogo.botonConfirmar()->isEnabled(), puede);
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), etiqueta);
        QCOMPARE(dialogo.filaFaltante()->textoMonto(), cantidad);
        QCOMPARE(dialogo.filaFaltante()->color(), enAlerta ? alerta() : normal());
        // Calling confirmar() directly bypasses the disabled button, so this proves that the
        // method itself refuses and does not rely on the button's state.
        dialogo.confirmar();
        QCOMPARE(bool(dialogo.resultado()), puede);
    }

    void variasLineas()
    {
        DialogoPago dialogo(100, std::nullopt);
        dialogo.botonAgregar()->click();
        QCOMPARE(dialogo.cantidadLineas(), 2);
        // Each added line proposes a method and the amount still missing. The first line already
        // covers the total, so this one starts at 0.00.
        QCOMPARE(dialogo.metodoLinea(1), u"tarjeta"_s);
        QCOMPARE(dialogo.campoMonto(1)->text(), u"0.00"_s);
        QVERIFY(!dialogo.campoRecibido(1));
        QVERIFY(dialogo.botonQuitar(0) && dialogo.botonQuitar(1));

        // Only the lines above 0 are paid.
        dialogo.confirmar();
        // The accepted dialog is not shown and stays alive, so the test goes on editing it and its
        // lines keep responding.
        QVERIFY(dialogo.resultado());
        QCOMPARE(dialogo.resultado()->pagos.size(), 1);
        QCOMPARE(dialogo.resultado()->pagos[0].metodoPago, u"efectivo"_s);

        // What is missing goes to the new line; a fourth line is cash again.
        escribirCampo(dialogo.campoMonto(0), u"60"_s);
        // The lines hold 60 and 0 of 100, so the third starts with 40.00; with that the sale is
        // covered again, and the fourth starts at 0.00.
        dialogo.botonAgregar()->click();
        QCOMPARE(dialogo.metodoLinea(2), u"transferencia"_s);
        QCOMPARE(dialogo.campoMonto(2)->text(), u"40.00"_s);
        dialogo.botonAgregar()->click();
        QCOMPARE(dialogo.metodoLinea(3), u"efectivo"_s);
        QCOMPARE(dialogo.campoMonto(3)->text(), u"0.00"_s);

        // Two cash lines, each with its own change.
        escribirCampo(dialogo.campoMonto(2), u"0"_s);
        // The 40 moves from the transfer line to the second cash line, so the total stays at 100.
        // Change is worked out line by line: 100 - 60 = 40 and 50 - 40 = 10, which the summary row
        // adds up to 50.
        escribirCampo(dialogo.campoMonto(3), u"40"_s);
        escribirCampo(dialogo.campoRecibido(0), u"100"_s);
        escribirCampo(dialogo.campoRecibido(3), u"50"_s);
        QCOMPARE(dialogo.textoCambioLinea(0)->text(), u"Cambio de esta línea: $40.00"_s);
        QCOMPARE(dialogo.textoCambioLinea(3)->text(), u"Cambio de esta línea: $10.00"_s);
        QCOMPARE(dialogo.filaCambio()->textoMonto(), u"$50.00"_s);

        // "Quitar" takes the line out; with one line left it is no longer offered.
        dialogo.botonQuitar(3)->click();
        // Removal goes from the last line backwards because the lines after a removed one shift
        // down an index. What remains is 60 and 0, so 40 is missing again.
        dialogo.botonQuitar(2)->click();
        QCOMPARE(dialogo.cantidadLineas(), 2);
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), u"Falta por cubrir"_s);
        QCOMPARE(dialogo.filaFaltante()->textoMonto(), u"$40.00"_s);
        dialogo.botonQuitar(1)->click();
        QCOMPARE(dialogo.cantidadLineas(), 1);
        QVERIFY(!dialogo.botonQuitar(0));
        // The text is still "60" as typed: removing other lines does not rewrite or reformat the
        // one that stays.
        QCOMPARE(dialogo.campoMonto(0)->text(), u"60"_s);
    }

    void cambiarMetodoConservaTextos()
    {
        DialogoPago dialogo(100, std::nullopt);
        escribirCampo(dialogo.campoMonto(0), u"70"_s);
        dialogo.botonAgregar()->click(); // tarjeta, "30.00" in both fields
        QComboBox *metodo = dialogo.campoMetodo(1);
        QCOMPARE(metodo->count(), 3);
        QCOMPARE(metodo->itemText(0), u"Efectivo"_s);
        QCOMPARE(metodo->itemText(1), u"Tarjeta"_s);
        QCOMPARE(metodo->itemText(2), u"Transferencia"_s);
        // "30" and "30.00" are equal in value but differ as text, which is how the checks below
        // can tell a typed text that was kept from one that was filled in.
        escribirCampo(dialogo.campoMonto(1), u"30"_s);
        dialogo.cambiarMetodo(1, u"efectivo"_s);
        QCOMPARE(dialogo.metodoLinea(1), u"efectivo"_s);
        QCOMPARE(dialogo.campoMonto(1)->text(), u"30"_s);
        QCOMPARE(dialogo.campoRecibido(1)->text(), u"30.00"_s); // the text it was made with
        dialogo.cambiarMetodo(1, u"transferencia"_s);
        QVERIFY(!dialogo.campoRecibido(1));
        // The received value has to go along with its field, so that a line switched away from
        // cash does not report cash received.
        QVERIFY(!dialogo.recibidoLinea(1));
    }

    void creditoSobreUnaLinea()
    {
        DialogoPago dialogo(250, clienteRosa());
        QVERIFY(dialogo.casillaCredito());
        QCOMPARE(dialogo.casillaCredito()->text(), u"Vender a crédito (fiado)"_s);
        // The explanation is found by its full text among all labels, so any change to its wording
        // or to the customer's name must be repeated here.
        bool explicada = false;
        for (const QLabel *l : dialogo.findChildren<QLabel *>())
            explicada = explicada || l->text() == u"El saldo que no se cobre hoy se registra como "
                                                  u"cuenta por cobrar de Taller Rosa."_s;
        QVERIFY(explicada);
        QVERIFY(dialogo.campoDias()->isHidden());

        // With a single line, switching credit on sets both fields to zero, so the whole 250 is
        // left pending. The same gap that blocks a cash sale is then allowed and shown in the
        // normal colour.
        dialogo.casillaCredito()->click();
        QVERIFY(dialogo.credito());
        QVERIFY(!dialogo.campoDias()->isHidden());
        QCOMPARE(dialogo.campoDias()->texto(), u"30"_s);
        QCOMPARE(dialogo.campoMonto(0)->text(), u"0.00"_s);
        QCOMPARE(dialogo.campoRecibido(0)->text(), u"0.00"_s);
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), u"Queda a crédito"_s);
        QCOMPARE(dialogo.filaFaltante()->textoMonto(), u"$250.00"_s);
        QCOMPARE(dialogo.filaFaltante()->color(), normal());
        QVERIFY(dialogo.botonConfirmar()->isEnabled());

        // Switching it off puts the total back in both fields.
        dialogo.casillaCredito()->click();
        QCOMPARE(dialogo.campoMonto(0)->text(), u"250.00"_s);
        QCOMPARE(dialogo.campoRecibido(0)->text(), u"250.00"_s);
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), u"Cubierto de más"_s);

        // Third click: credit is on again and the line back at 0.00. A line of zero is no payment,
        // so the result has an empty list and just the default term of 30 days.
        dialogo.casillaCredito()->click();
        dialogo.botonConfirmar()->click();
        QVERIFY(dialogo.resultado());
        QVERIFY(dialogo.resultado()->pagos.isEmpty());
        QCOMPARE(dialogo.resultado()->diasCredito, std::optional<qint64>(30));
    }

    void diasDeCredito_data()
    {
        QTest::addColumn<QString>("dias");
        QTest::addColumn<std::optional<qint64>>("esperado"); // none: refused
        QTest::newRow("15") << u"15"_s << std::optional<qint64>(15);
        // Blanks around the number are ignored rather than refused.
        QTest::newRow("con blancos") << u" 7 "_s << std::optional<qint64>(7);
        QTest::newRow("máximo") << u"999"_s << std::optional<qint64>(999);
        QTest::newRow("no entero") << u"1.5"_s << std::optional<qint64>();
        QTest::newRow("texto") << u"abc"_s << std::optional<qint64>();
        QTest::newRow("exponente") << u"1e3"_s << std::optional<qint64>();
        // This is the largest value a qint64 can hold, so it parses without overflow; refusing it
        // takes an upper limit on the days.
        QTest::newRow("19 dígitos") << u"9223372036854775807"_s << std::optional<qint64>();
        QTest::newRow("vacío") << QString() << std::optional<qint64>();
        QTest::newRow("cero") << u"0"_s << std::optional<qint64>();
        QTest::newRow("negativo") << u"-3"_s << std::optional<qint64>();
    }
    void diasDeCredito()
    {
        QFETCH(QString, dias);
        QFETCH(std::optional<qint64>, esperado);
        DialogoPago dialogo(100, clienteRosa());
        dialogo.casillaCredito()->click();
        // Paying 40 of 100 leaves 60 on credit. Some balance has to remain, since the days are not
        // checked when the sale is fully covered.
        escribirCampo(dialogo.campoMonto(0), u"40"_s);
        QVERIFY(dialogo.campoDias()->lineEdit());
        escribirCampo(dialogo.campoDias()->lineEdit(), dias);
        dialogo.botonConfirmar()->click();
        if (esperado) {
            QVERIFY(dialogo.resultado());
            QCOMPARE(dialogo.resultado()->diasCredito, esperado);
            QCOMPARE(dialogo.resultado()->pagos.size(), 1);
            QCOMPARE(dialogo.resultado()->pagos[0].monto, 40.0);
        } else {
            QVERIFY(!dialogo.resultado());
            // Rejected is also the value a dialog has before it finishes, so this shows that the
            // click did not accept it.
            QCOMPARE(dialogo.result(), int(QDialog::Rejected));
            // An empty field gets the message for required fields, and any other bad text the one
            // about a valid number.
            QCOMPARE(dialogo.campoDias()->error(),
                     dias.isEmpty() ? CampoTexto::textoObligatorio()
                                    : u"Escribe un número de días válido."_s);
            // Corrected, it goes through.
            escribirCampo(dialogo.campoDias()->lineEdit(), u"10"_s);
            dialogo.botonConfirmar()->click();
            QVERIFY(dialogo.resultado());
            QCOMPARE(dialogo.resultado()->diasCredito, std::optional<qint64>(10));
        }
    }

    void creditoConVariasLineas()
    {
        DialogoPago dialogo(100, clienteRosa());
        dialogo.botonAgregar()->click(); // tarjeta 0.00
        // The second line must exist before this click: with one line alone, switching credit on
        // would set its amount to 0.00.
        dialogo.casillaCredito()->click();
        // Several lines: only the flag changes.
        QCOMPARE(dialogo.campoMonto(0)->text(), u"100.00"_s);
        // Covered in full: no receivable, whatever the days say.
        escribirCampo(dialogo.campoDias()->lineEdit(), u"0"_s);
        dialogo.confirmar();
        // 0 days is refused when a balance remains, as diasDeCredito() checks, but here it does
        // not stop the sale.
        QVERIFY(dialogo.resultado());
        QVERIFY(!dialogo.resultado()->diasCredito);
    }

    void creditoConLineasDeMas()
    {
        DialogoPago dialogo(100, clienteRosa());
        dialogo.casillaCredito()->click();
        // Credit permits paying less than the total, not more: 0.02 too much blocks the sale just
        // as it would without credit.
        escribirCampo(dialogo.campoMonto(0), u"100.02"_s);
        QCOMPARE(dialogo.filaFaltante()->etiqueta(), u"Cubierto de más"_s);
        QCOMPARE(dialogo.filaFaltante()->color(), alerta());
        QVERIFY(!dialogo.botonConfirmar()->isEnabled());
        escribirCampo(dialogo.campoMonto(0), u"100.01"_s); // within the tolerance
        QVERIFY(dialogo.botonConfirmar()->isEnabled());
    }

    // A negative line would count toward the total but never reach the server as a payment.
    void montoNegativoSeRechaza()
    {
        DialogoPago dialogo(100, std::nullopt);
        escribirCampo(dialogo.campoMonto(0), u"150"_s);
        dialogo.botonAgregar()->click();
        escribirCampo(dialogo.campoMonto(1), u"-50"_s);
        // 150 - 50 adds up to exactly 100, so the sum alone would let the sale pass; the sign of
        // each line has to be checked apart from it.
        QVERIFY(dialogo.cubierto());
        QVERIFY(!dialogo.botonConfirmar()->isEnabled());
        QVERIFY(!dialogo.textoError()->isHidden());
        QCOMPARE(dialogo.textoError()->text(), u"Los montos no pueden ser negativos."_s);
        dialogo.confirmar();
        QVERIFY(!dialogo.resultado());

        escribirCampo(dialogo.campoMonto(1), u"-0"_s); // zero with a sign is no negative amount
        QVERIFY(dialogo.textoError()->isHidden());
        // Without the -50 the first line is 50 over, so it is lowered to 100 before the sale can
        // be confirmed. The "-0" line is not above zero and stays out of the payments.
        escribirCampo(dialogo.campoMonto(0), u"100"_s);
        QVERIFY(dialogo.botonConfirmar()->isEnabled());
        dialogo.confirmar();
        QVERIFY(dialogo.resultado());
        QCOMPARE(dialogo.resultado()->pagos.size(), 1);
    }

    void escYCancelarNoDevuelvenNada_data()
    {
        QTest::addColumn<bool>("conEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("Cancelar") << false;
    }
    void escYCancelarNoDevuelvenNada()
    {
        QFETCH(bool, conEsc);
        QWidget ventana;
        ventana.resize(1280, 720);
        ventana.show();
        // This path goes through DialogoPago::pedir(), which creates the dialog itself, so the
        // test has to find it among the window's children and receives the outcome through this
        // shared object.
        auto destino = std::make_shared<Abierto>();
        auto tarea = abrir(&ventana, 80, clienteRosa(), destino);
        DialogoPago *dialogo = nullptr;
        // The assignment sits inside the polled condition, so the search is repeated until the
        // dialog exists and is visible.
        QTRY_VERIFY((dialogo = ventana.findChild<DialogoPago *>()) && dialogo->isVisible());
        QVERIFY(dialogo->isModal());
        QCOMPARE(dialogo->windowTitle(), u"Cobrar venta"_s);
        QVERIFY(dialogo->width() <= 480 + 100);
        if (conEsc)
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else
            dialogo->botonCancelar()->click();
        // The outer optional is awaited first, as it shows that the coroutine finished; only then
        // does an empty inner one mean a cancelled sale and not one still open.
        QTRY_VERIFY(destino->resultado.has_value());
        QVERIFY(!destino->resultado->has_value());
    }

    void confirmarDevuelveElResultado()
    {
        QWidget ventana;
        ventana.resize(1280, 720);
        ventana.show();
        auto destino = std::make_shared<Abierto>();
        auto tarea = abrir(&ventana, 80, std::nullopt, destino);
        // A QPointer turns null when its object is destroyed, which is what lets the last check
        // observe the release; a plain pointer would be left dangling.
        QPointer<DialogoPago> dialogo;
        QTRY_VERIFY((dialogo = ventana.findChild<DialogoPago *>()) && dialogo->isVisible());
        // Enter in the amount confirms, as the button does; the result comes once.
        escribirCampo(dialogo->campoRecibido(0), u"100"_s);
        // The total is 80, so 100 received is valid and the key press has nothing to be refused
        // for.
        QTest::keyClick(dialogo->campoRecibido(0), Qt::Key_Return);
        QTRY_VERIFY(destino->resultado.has_value());
        QVERIFY(destino->resultado->has_value());
        QCOMPARE((*destino->resultado)->pagos[0].montoRecibido, std::optional<double>(100.0));
        // The result can arrive before the dialog is destroyed, so its disappearance is polled for
        // while events run.
        QTRY_VERIFY(!dialogo); // released once closed
    }
};

// The class uses Q_OBJECT inside a source file, so the .moc include below must stay after it for
// its slots to be found and run as tests.
TOVARAL_PRUEBA(TstDialogoPago)
#include "tst_dialogo_pago.moc"
