/*
 * Checks the dialog helpers on real widgets: size limits, the delete question, the save form,
 * waiting for a result and scrolling to the top. Tests that need an answer start the coroutine
 * through guardar, act on the dialog with keys, clicks or direct calls, and then poll an optional
 * that is empty until the coroutine returns. The polling keeps the event loop turning, so that
 * dialogs can appear, answer and be deleted.
 */
#include "core/widgets/campo_texto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/dialogos.h"
#include "esperas.h"
#include "registro_pruebas.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>


#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <optional>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

// Runs a coroutine without waiting and keeps what it returns.
template <typename T> QCoro::Task<> guardar(QCoro::Task<T> tarea, std::optional<T> *destino)
{
    *destino = co_await std::move(tarea);
}

// Polls until a dialog below contexto is visible. On timeout it returns null even if a hidden
// dialog was found, so callers check the result before using it.
QDialog *dialogoAbierto(QWidget *contexto)
{
    QDialog *dialogo = nullptr;
    if (!QTest::qWaitFor([&] {
            dialogo = contexto->findChild<QDialog *>();
            return dialogo && dialogo->isVisible();
        }))
        return nullptr;
    return dialogo;
}

// Finds the button by its exact text and returns null when none matches; confirmarEliminar passes
// the row's accion as that text.
QPushButton *boton(QDialog *dialogo, const QString &texto)
{
    for (QPushButton *b : dialogo->findChildren<QPushButton *>()) {
        if (b->text() == texto)
            return b;
    }
    return nullptr;
}

} // namespace

// Ends a save when told: a public signal, which QCoro passes on safely (QTimer::timeout carries
// a private tag it cannot).
class Liberador : public QObject
{
    Q_OBJECT
signals:
    void listo();
};

class TstDialogos : public QObject
{
    Q_OBJECT
private slots:
    void tamanos_data()
    {
        QTest::addColumn<QSize>("ventana");
        QTest::addColumn<int>("ancho");
        QTest::addColumn<int>("alto");
        // Preferred 440 wide and 640 high.
        QTest::newRow("1280x720") << QSize(1280, 720) << 440 << 560;
        // The width is 48 less than the window's 400, so the preferred 440 gives way, while 900 of
        // height leaves room for the full 640.
        QTest::newRow("400 de ancho") << QSize(400, 900) << 352 << 640;
        // Shows the lower bounds: taking off 48 and 160, as the rows above do, would leave 202 and
        // 140, but 240 and 160 are expected.
        QTest::newRow("250 de ancho") << QSize(250, 300) << 240 << 160;
    }
    void tamanos()
    {
        QFETCH(QSize, ventana);
        QFETCH(int, ancho);
        QFETCH(int, alto);
        QWidget raiz;
        raiz.resize(ventana);
        auto *hijo = new QWidget(&raiz);
        QCOMPARE(dialogMaxWidth(hijo, 440), ancho);
        QCOMPARE(dialogMaxHeight(hijo, 640), alto);

        // A dialog opened from a dialog measures the app's window, not the first dialog.
        QDialog dialogo(hijo);
        // If this dialog were measured instead of raiz, its 300 of width could not give the 440
        // expected for the largest window.
        dialogo.resize(300, 200);
        auto *dentro = new QWidget(&dialogo);
        QCOMPARE(dialogMaxWidth(dentro, 440), ancho);
    }

    void confirmarEliminar_data()
    {
        QTest::addColumn<QString>("accion");
        QTest::addColumn<bool>("esperado");
        QTest::newRow("Eliminar") << QStringLiteral("Eliminar") << true;
        QTest::newRow("Cancelar") << QStringLiteral("Cancelar") << false;
        QTest::newRow("Esc") << QStringLiteral("Esc") << false;
        // The false expected here comes from the Esc that the test sends after seeing that Enter
        // left the question open.
        QTest::newRow("Enter no confirma") << QStringLiteral("Enter") << false;
    }
    void confirmarEliminar()
    {
        QFETCH(QString, accion);
        QFETCH(bool, esperado);
        QWidget pagina;
        pagina.resize(800, 600);
        pagina.show();
        std::optional<bool> resultado;
        // The tvx:: prefix is needed because inside this class the plain name means the test slot.
        // guardar returns while the question is still open, so resultado can be checked as empty
        // before answering.
        guardar(
            tvx::confirmarEliminar(&pagina, QStringLiteral("Eliminar producto"),
                                   QStringLiteral("Bujía")),
            &resultado);
        QDialog *dialogo = dialogoAbierto(&pagina);
        QVERIFY(dialogo);
        QVERIFY(!resultado);
        QCOMPARE(dialogo->windowTitle(), QStringLiteral("Eliminar producto"));
        QCOMPARE(dialogo->findChild<QLabel *>(QStringLiteral("titulo"))->text(),
                 QStringLiteral("Eliminar producto"));
        QCOMPARE(dialogo->findChild<QLabel *>(QStringLiteral("mensaje"))->text(),
                 QStringLiteral("¿Seguro que deseas eliminar \"Bujía\"?"));

        if (accion == u"Esc")
            QTest::keyClick(dialogo, Qt::Key_Escape);
        else if (accion == u"Enter")
            QTest::keyClick(dialogo, Qt::Key_Return);
        else
            QTest::mouseClick(boton(dialogo, accion), Qt::LeftButton);

        if (accion == u"Enter") {
            QVERIFY(test::esperarCalma()); // Enter must not answer the question
            QVERIFY(!resultado);
            QVERIFY(dialogo->isVisible());
            // Closes the question so that the coroutine can finish; without it the wait below
            // would time out.
            QTest::keyClick(dialogo, Qt::Key_Escape);
        }
        QTRY_VERIFY(resultado.has_value());
        QCOMPARE(*resultado, esperado);
        QTRY_VERIFY(!pagina.findChild<QDialog *>()); // deleted afterwards
    }

    void paginaCerradaConElDialogoAbierto()
    {
        // Created on the heap because the test deletes it while the question is open. The dialog
        // is its descendant and dies with it, and the waiting coroutine must still end, with
        // false, so that nothing is deleted by accident.
        auto *pagina = new QWidget;
        pagina->show();
        std::optional<bool> resultado;
        guardar(tvx::confirmarEliminar(pagina, QStringLiteral("Eliminar cliente"),
                                   QStringLiteral("Ana")),
                &resultado);
        QVERIFY(dialogoAbierto(pagina));
        delete pagina;
        QTRY_VERIFY(resultado.has_value());
        QCOMPARE(*resultado, false);
    }

    // Enter in a one-line field of a form dialog runs its main button: the form's checks first,
    // one send however often it is pressed while the send runs. Enter in a multi-line field
    // adds a line.
    void enterEnUnFormulario_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<int>("envios");
        QTest::newRow("una línea") << u"concepto"_s << u"Llantas"_s << 1;
        QTest::newRow("obligatorio vacío") << u"concepto"_s << QString() << 0;
        QTest::newRow("varias líneas") << u"notas"_s << u"Llantas"_s << 0;
    }
    void enterEnUnFormulario()
    {
        QFETCH(QString, campo);
        QFETCH(QString, nombre);
        QFETCH(int, envios);
        QWidget pagina;
        pagina.show();
        QPointer<DialogoGuardado> dialogo =
            new DialogoGuardado(u"Nueva cuenta"_s, u"Crear cuenta"_s, 420, &pagina);
        auto *concepto = new CampoTexto({.etiqueta = u"Concepto"_s, .requerido = true});
        concepto->setObjectName(u"concepto"_s);
        auto *notas = new CampoTexto({.etiqueta = u"Notas"_s, .lineas = 3});
        notas->setObjectName(u"notas"_s);
        dialogo->contenido()->addWidget(concepto);
        dialogo->contenido()->addWidget(notas);
        Liberador liberar;
        int enviados = 0;
        // Counts the send and then stays suspended until listo is emitted, so the second key press
        // arrives while the first send is still running.
        dialogo->establecerGuardar([&]() -> QCoro::Task<> {
            ++enviados;
            co_await qCoro(&liberar, &Liberador::listo);
        });
        std::optional<Guardado> guardado;
        guardar(esperarGuardado(dialogo), &guardado);
        QTRY_VERIFY(dialogo->isVisible());
        concepto->establecerTexto(nombre);
        notas->establecerTexto(u"uno"_s);

        // Keys go to the widget they are sent to, so the test takes the field's inner editor
        // through its focus proxy.
        QWidget *editor = dialogo->findChild<CampoTexto *>(campo)->focusProxy();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Enter); // while it runs: nothing more
        QCOMPARE(enviados, envios);
        if (envios == 0) {
            QVERIFY(dialogo->isVisible());
            // Return and the keypad's Enter each add a line, so the text that began as one line
            // now holds two line breaks.
            if (campo == u"notas")
                QCOMPARE(notas->texto().count(u'\n'), 2);
            else
                QCOMPARE(concepto->error(), CampoFormulario::textoObligatorio());
            // Nothing was sent in these rows, so the dialog has to be rejected for esperarGuardado
            // to finish, with hecho false.
            dialogo->reject();
        } else {
            // The send is still suspended here; emitting listo resumes it, which lets the dialog
            // finish with hecho true.
            QVERIFY(dialogo->ocupado());
            emit liberar.listo();
        }
        QTRY_VERIFY(guardado.has_value());
        QCOMPARE(guardado->hecho, envios == 1);
        QVERIFY(!guardado->porRevision);
        // Counted again after the end, in case the second key press was held back and sent once
        // the first send finished.
        QCOMPARE(enviados, envios);
    }

    void esperarDialogoDevuelveElResultado()
    {
        QWidget pagina;
        pagina.show();
        // The QPointer turns null if the dialog is deleted, which is how the last check can tell
        // that esperarDialogo left it alive.
        QPointer<QDialog> dialogo = new QDialog(&pagina);
        std::optional<int> resultado;
        guardar(esperarDialogo(dialogo), &resultado);
        QTRY_VERIFY(dialogo->isVisible());
        // 7 is neither Accepted (1) nor Rejected (0), so it shows that the exact result code comes
        // back and not just a yes or no.
        dialogo->done(7);
        QTRY_VERIFY(resultado.has_value());
        QCOMPARE(*resultado, 7);
        QVERIFY(dialogo); // the caller still owns it
    }

    void desplazarArriba()
    {
        QScrollArea area;
        auto *contenido = new QWidget;
        contenido->setMinimumHeight(3000);
        area.setWidget(contenido);
        area.resize(300, 300);
        area.show();
        // The scroll range is known only after layout. It must exceed 1000 before setValue, which
        // would otherwise cut the value to the current maximum; 3000 of content in a 300 high area
        // leaves about 2700.
        QTRY_VERIFY(area.verticalScrollBar()->maximum() > 1000);
        area.verticalScrollBar()->setValue(1000);
        tvx::desplazarArriba(&area);
        QVERIFY(area.verticalScrollBar()->value() > 0); // animated, not a jump
        QTRY_COMPARE(area.verticalScrollBar()->value(), 0);

        tvx::desplazarArriba(nullptr); // nothing to scroll: nothing happens
    }
};

TOVARAL_PRUEBA(TstDialogos)
#include "tst_dialogos.moc"
