/*
 * Checks a tab widget that runs a factory on each visit to an ordinary tab and keeps a single
 * widget for a live one. A change can come from the bar, from mostrarPestana or from the keyboard,
 * and each replaces the current content. Counters inside the factories tell how often a page was
 * built, while QPointer tells when an abandoned page was deleted, which the tests wait for with
 * the event loop running.
 */
#include "core/widgets/pestanas_frescas.h"
#include "registro_pruebas.h"

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>
#include <QtTest>

using namespace tvx;

class TstPestanasFrescas : public QObject
{
    Q_OBJECT

private slots:
    void cadaVisitaConstruyeDeNuevo()
    {
        PestanasFrescas pestanas;
        int construidasA = 0;
        int construidasB = 0;
        pestanas.agregarPestana(QStringLiteral("A"), [&] {
            ++construidasA;
            return new QLineEdit();
        });
        pestanas.agregarPestana(QStringLiteral("B"), [&] {
            ++construidasB;
            return new QLineEdit();
        });
        QCOMPARE(construidasA, 1); // the first tab is built at once
        QCOMPARE(construidasB, 0);
        // QPointer becomes null when its widget is deleted, so the old page can be watched after
        // the tab has let go of it.
        QPointer<QWidget> primera = pestanas.contenidoActual();
        qobject_cast<QLineEdit *>(primera.data())->setText(QStringLiteral("escrito"));

        pestanas.barra()->setCurrentIndex(1); // a click
        QCOMPARE(construidasB, 1);
        QCOMPARE(pestanas.pestanaActual(), 1);
        QTRY_VERIFY(primera.isNull()); // the left tab's content is gone

        pestanas.mostrarPestana(0);
        QCOMPARE(construidasA, 2);
        // The text typed on the first visit went with its widget; the second build starts empty.
        QCOMPARE(qobject_cast<QLineEdit *>(pestanas.contenidoActual())->text(), QString());

        // QTabBar emits currentChanged only when the index changes, so this rebuild can't rest on
        // that signal alone.
        pestanas.mostrarPestana(0); // the same tab again starts it afresh
        QCOMPARE(construidasA, 3);
        QCOMPARE(pestanas.barra()->currentIndex(), 0);
    }

    // A live tab is the same page on every visit, with what was typed; the other tab is still
    // built anew, and the live one survives that tab's deletion.
    void pestanaVivaConservaLoEscrito()
    {
        PestanasFrescas pestanas;
        auto *viva = new QLineEdit();
        pestanas.agregarPestanaViva(QStringLiteral("Viva"), viva);
        int construidas = 0;
        pestanas.agregarPestana(QStringLiteral("Fresca"), [&] {
            ++construidas;
            return new QLineEdit();
        });
        pestanas.show();
        // Comparing pointers, not just text, proves that the live tab shows the very widget it was
        // given.
        QCOMPARE(pestanas.contenidoActual(), viva);
        viva->setText(QStringLiteral("escrito"));

        pestanas.barra()->setCurrentIndex(1);
        QPointer<QWidget> fresca = pestanas.contenidoActual();
        // Leaving a live tab hides its page instead of deleting it.
        QVERIFY(viva->isHidden());
        pestanas.mostrarPestana(0);
        QTRY_VERIFY(fresca.isNull());
        QCOMPARE(pestanas.contenidoActual(), viva);
        QVERIFY(viva->isVisible());
        QCOMPARE(viva->text(), QStringLiteral("escrito"));
        pestanas.mostrarPestana(0); // again: still the same page
        QCOMPARE(pestanas.contenidoActual(), viva);
        QVERIFY(viva->isVisible());

        pestanas.mostrarPestana(1);
        pestanas.mostrarPestana(1);
        // One build came from the bar and one from each mostrarPestana(1), the second of which
        // rebuilt the tab already on show.
        QCOMPARE(construidas, 3);
    }

    void atajosDeTeclado()
    {
        PestanasFrescas pestanas;
        QList<int> mostradas;
        for (int i = 0; i < 3; ++i)
            pestanas.agregarPestana(QString::number(i), [] { return new QLineEdit(); });
        // Connected after the tabs were added, so the showing of the first one is not in the list.
        connect(&pestanas, &PestanasFrescas::pestanaMostrada, this,
                [&](int indice, QWidget *) { mostradas.append(indice); });
        pestanas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pestanas));
        pestanas.contenidoActual()->setFocus();
        // The content is asked for again before each key, since every switch puts a new widget in
        // place and the previous pointer may be dead.
        QTest::keyClick(pestanas.contenidoActual(), Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(pestanas.contenidoActual(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(pestanas.contenidoActual(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        // Forward from 0 gives 1, back gives 0, and back once more wraps round to the last of the
        // three tabs, 2.
        QCOMPARE(mostradas, (QList<int>{1, 0, 2}));
    }
};

TOVARAL_PRUEBA(TstPestanasFrescas)
#include "tst_pestanas_frescas.moc"
