/*
 * Exercises the application-wide form guards and the dialog helpers with real widgets on screen.
 * Wheel tests build a scrollable form and send it a synthetic notch; dialog tests fill a body
 * column, add an action row, show the dialog and measure where things landed. The guards are
 * installed once on the application before the tests, which then share no other state. Each test
 * waits for its window to be exposed or active before it checks geometry, focus or clicks, and
 * polls where a layout pass may still be pending.
 */
#include "core/widgets/caja_aviso.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardias_formulario.h"
#include "registro_pruebas.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;

namespace {

// One notch down over the middle of `w`, as the window system would send it.
void girarRueda(QWidget *w)
{
    const QPointF centro = QPointF(w->rect().center());
    QWheelEvent rueda(centro, w->mapToGlobal(centro), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers before it returns and passes through the application's event filters, so
    // callers can compare values on the next line.
    QApplication::sendEvent(w, &rueda);
}

// A form taller than its scroll area with the three kinds of controls in its middle.
struct Formulario
{
    QScrollArea area;
    // Owned by the area through its content widget: these pointers are valid only while the
    // Formulario lives.
    QComboBox *combo = nullptr;
    QSpinBox *numero = nullptr;
    QSlider *deslizador = nullptr;
    QLineEdit *nombre = nullptr;

    Formulario()
    {
        auto *contenido = new QWidget;
        auto *columna = new QVBoxLayout(contenido);
        // The field being typed in: the controls below lack the focus.
        nombre = new QLineEdit;
        columna->addWidget(nombre);
        columna->addSpacing(300);
        combo = new QComboBox;
        combo->addItems({QStringLiteral("Público"), QStringLiteral("Mayoreo (-10%)")});
        numero = new QSpinBox;
        deslizador = new QSlider(Qt::Horizontal);
        columna->addWidget(combo);
        columna->addWidget(numero);
        columna->addWidget(deslizador);
        columna->addSpacing(1500);
        // Set once the layout is filled: the area is not widget-resizable, so the content takes
        // the size its layout asks for, and the two spacings alone (300 + 1500) exceed the 400 px
        // height.
        area.setWidget(contenido);
        area.resize(300, 400);
        area.show();
    }
};

// Labels go into the column that armarDialogo returns, buttons into the row made by filaAcciones.
// The dialog comes back unshown, and without a parent the caller must delete it.
QDialog *dialogoDeCampos(int campos, QWidget *padre = nullptr)
{
    auto *dialogo = new QDialog(padre);
    QVBoxLayout *columna = armarDialogo(dialogo, QStringLiteral("Nuevo cliente"));
    for (int i = 0; i < campos; ++i)
        columna->addWidget(new QLabel(QStringLiteral("Campo %1").arg(i)));
    QHBoxLayout *acciones = filaAcciones(columna);
    acciones->addWidget(new QPushButton(QStringLiteral("Cancelar")));
    acciones->addWidget(new QPushButton(QStringLiteral("Crear")));
    return dialogo;
}

// True when every button is visible and lies whole inside both the screen's available area and the
// dialog, so a button clipped by the dialog's edge fails too. The empty check matters because
// all_of is true for an empty list.
bool botonesEnPantalla(QDialog *dialogo)
{
    const QRect pantalla = dialogo->screen()->availableGeometry();
    const auto botones = dialogo->findChildren<QPushButton *>();
    return !botones.isEmpty() && std::all_of(botones.begin(), botones.end(), [&](QPushButton *b) {
        const QRect global(b->mapToGlobal(QPoint(0, 0)), b->size());
        return b->isVisible() && pantalla.contains(global) &&
               dialogo->rect().contains(QRect(b->mapTo(dialogo, QPoint(0, 0)), b->size()));
    });
}

} // namespace

class TstGuardiasFormulario : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { instalarGuardiasFormulario(*qApp); }

    void ruedaSobreControlSinFocoDesplazaElFormulario()
    {
        Formulario f;
        QVERIFY(QTest::qWaitForWindowActive(&f.area));
        f.nombre->setFocus();
        QTRY_VERIFY(f.nombre->hasFocus());
        // Qt gives combo and spin boxes WheelFocus by default, which would hand them the focus on
        // the very notch that should scroll the form.
        QCOMPARE(f.combo->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(f.numero->focusPolicy(), Qt::StrongFocus);
        // The controls start below the 300 px gap; at 200 they are inside the view and the bar
        // still has room to go down.
        f.area.verticalScrollBar()->setValue(200);
        const std::array<QWidget *, 3> controles{f.combo, f.numero, f.deslizador};
        for (QWidget *control : controles) {
            // Read again for each control, since the previous notch already moved the bar.
            const int antes = f.area.verticalScrollBar()->value();
            girarRueda(control);
            QVERIFY2(f.area.verticalScrollBar()->value() > antes,
                     control->metaObject()->className());
        }
        // A notch the combo had accepted would leave it at index 1, as the next test shows.
        QCOMPARE(f.combo->currentIndex(), 0);
        QCOMPARE(f.numero->value(), 0);
        QCOMPARE(f.deslizador->value(), 0);
    }

    void ruedaSobreControlConFocoCambiaSuValor()
    {
        Formulario f;
        f.area.activateWindow();
        // A widget reports hasFocus() only in the active window, so focus is set after this wait.
        QVERIFY(QTest::qWaitForWindowActive(&f.area));
        f.combo->setFocus();
        QTRY_VERIFY(f.combo->hasFocus());
        const int antes = f.area.verticalScrollBar()->value();
        girarRueda(f.combo);
        QCOMPARE(f.combo->currentIndex(), 1);
        QCOMPARE(f.area.verticalScrollBar()->value(), antes);
    }

    void dialogoLargoCabeEnPantallaYCuerpoSeDesplaza()
    {
        std::unique_ptr<QDialog> dialogo(dialogoDeCampos(120));
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        QVERIFY(dialogo->height() <= altoMaximoDialogo(dialogo.get()));
        QVERIFY(botonesEnPantalla(dialogo.get()));
        auto *cuerpo = dialogo->findChild<CuerpoDialogo *>();
        // A range above zero means the body absorbs the excess height, which leaves the action row
        // in place.
        QVERIFY(cuerpo->verticalScrollBar()->maximum() > 0);
    }

    void dialogoCortoCreceConSuContenidoHastaLaPantalla()
    {
        std::unique_ptr<QDialog> dialogo(dialogoDeCampos(3));
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        const int inicial = dialogo->height();
        QVERIFY(dialogo->findChild<CuerpoDialogo *>()->verticalScrollBar()->maximum() == 0);

        // Some lines more fit the screen: the dialog grows and nothing scrolls.
        QVBoxLayout *columna = dialogo->findChild<CuerpoDialogo *>()->columna();
        for (int i = 0; i < 6; ++i)
            columna->addWidget(new QLabel(QStringLiteral("Línea %1").arg(i)));
        // Added rows resize the dialog through posted layout events, so the new height is polled,
        // not read at once.
        QTRY_VERIFY(dialogo->height() > inicial);
        QTRY_COMPARE(dialogo->findChild<CuerpoDialogo *>()->verticalScrollBar()->maximum(), 0);

        // Many more: it stops at the screen, the buttons stay in view.
        for (int i = 0; i < 100; ++i)
            columna->addWidget(new QLabel(QStringLiteral("Más %1").arg(i)));
        // With 3 + 6 + 100 rows the content passes the limit, so the height must equal the maximum
        // exactly.
        QTRY_COMPARE(dialogo->height(), altoMaximoDialogo(dialogo.get()));
        QVERIFY(botonesEnPantalla(dialogo.get()));
    }

    void errorNuevoAlFondoSeDesplazaALaVista()
    {
        std::unique_ptr<QDialog> dialogo(dialogoDeCampos(120));
        auto *cuerpo = dialogo->findChild<CuerpoDialogo *>();
        auto *error = new CajaAviso(CajaAviso::Tipo::error);
        // Added after the 120 fields and hidden until mostrar(), so opening the dialog leaves the
        // body at the top.
        cuerpo->columna()->addWidget(error);
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        QCOMPARE(cuerpo->verticalScrollBar()->value(), 0);

        error->mostrar(QStringLiteral("Código incorrecto"));
        QTRY_VERIFY(cuerpo->verticalScrollBar()->value() > 0);
        // In viewport coordinates a box scrolled only partly into view sticks out of the rectangle
        // and fails.
        const QRect enVista(error->mapTo(cuerpo->viewport(), QPoint(0, 0)), error->size());
        QVERIFY(cuerpo->viewport()->rect().contains(enVista));
    }

    // The second click of a double click on a dialog's closing button falls on what the
    // dialog covered: it is dropped there, while a click elsewhere still counts.
    void clicTrasCerrarDialogoNoLlegaALaPagina()
    {
        QWidget pagina;
        pagina.resize(800, 600);
        auto *detras = new QPushButton(QStringLiteral("Agregar"), &pagina);
        detras->setGeometry(0, 0, 800, 560);
        auto *lejos = new QPushButton(QStringLiteral("Otro"), &pagina);
        lejos->setGeometry(0, 560, 800, 40);
        int agregados = 0;
        int otros = 0;
        connect(detras, &QPushButton::clicked, &pagina, [&] { ++agregados; });
        connect(lejos, &QPushButton::clicked, &pagina, [&] { ++otros; });
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));

        auto *dialogo = new QDialog(&pagina);
        auto *columna = new QVBoxLayout(dialogo);
        auto *cerrar = new QPushButton(QStringLiteral("Guardar"));
        columna->addWidget(cerrar);
        connect(cerrar, &QPushButton::clicked, dialogo, &QDialog::accept);
        dialogo->resize(300, 200);
        // The dialog spans about 200 to 400 vertically, over the first button only; the second
        // starts at 560.
        dialogo->move(pagina.mapToGlobal(QPoint(250, 200)));
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo));

        // Taken while the dialog is still up; the same screen point is later mapped into the
        // button behind it.
        const QPoint donde = cerrar->mapToGlobal(cerrar->rect().center());
        QTest::mouseClick(cerrar, Qt::LeftButton);
        // accept() ran inside the click and only hid the dialog; the page still owns it, so the
        // pointer is valid.
        QVERIFY(!dialogo->isVisible());
        QTest::mouseClick(detras, Qt::LeftButton, {}, detras->mapFromGlobal(donde));
        QCOMPARE(agregados, 0);
        QTest::mouseClick(lejos, Qt::LeftButton);
        QCOMPARE(otros, 1);
    }

    void cajaSobreAccionesQuedaFueraDelCuerpo()
    {
        std::unique_ptr<QDialog> dialogo(dialogoDeCampos(120));
        CajaAviso *caja = cajaSobreAcciones(dialogo.get());
        dialogo->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialogo.get()));
        caja->mostrar(QStringLiteral("El SKU ya existe."));
        QTRY_VERIFY(caja->isVisible());
        // Outside the body the message does not scroll away with the fields, however long the form
        // is.
        QVERIFY(!dialogo->findChild<CuerpoDialogo *>()->isAncestorOf(caja));
        QTRY_VERIFY(
            dialogo->rect().contains(QRect(caja->mapTo(dialogo.get(), QPoint()), caja->size())));
        QVERIFY(botonesEnPantalla(dialogo.get()));
    }
};

TOVARAL_PRUEBA(TstGuardiasFormulario)
#include "tst_guardias_formulario.moc"
