// The e-mail sign-in page and the keyboard: where it starts and where Tab goes.
#include "core/widgets/campo_texto.h"
#include "core/widgets/tema.h"
#include "pages/auth/login_page.h"

#include "entorno_acceso.h"
#include "registro_pruebas.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace tvx;
using namespace tvx::test;
using namespace Qt::StringLiterals;

namespace {

QImage imagen(QWidget *w)
{
    return w->grab().toImage();
}

} // namespace

class TstLoginPage : public QObject
{
    Q_OBJECT
private:
    EntornoAcceso _acceso;
    std::unique_ptr<LoginPage> _pagina;

    LoginPage &abrir()
    {
        _pagina = std::make_unique<LoginPage>(LoginPage::AlIniciarSesion{});
        _pagina->resize(900, 700);
        return *_pagina;
    }
    QLineEdit *campo(const QString &nombre) const
    {
        return hijo<CampoTexto>(_pagina.get(), nombre)->lineEdit();
    }

private slots:
    void initTestCase() { aplicarTema(*qApp); }
    void init() { QVERIFY(_acceso.iniciar()); }
    void cleanup()
    {
        _pagina.reset();
        _acceso.terminar();
    }

    // What is typed first goes into the e-mail field, also when the window was shown for a moment
    // and hidden again before the page could take the keyboard (as the host once did).
    void elCorreoTieneElFocoAlAbrir_data()
    {
        QTest::addColumn<bool>("mostradaUnMomento");
        QTest::newRow("mostrada") << false;
        QTest::newRow("mostrada un momento antes") << true;
    }
    void elCorreoTieneElFocoAlAbrir()
    {
        QFETCH(bool, mostradaUnMomento);
        LoginPage &pagina = abrir();
        if (mostradaUnMomento) {
            pagina.show();
            pagina.hide();
            QCoreApplication::processEvents();
        }
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));
        QTRY_VERIFY(campo(u"campoEmail"_s)->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), u"ana@taller.mx"_s);
        QCOMPARE(campo(u"campoEmail"_s)->text(), u"ana@taller.mx"_s);
    }

    // Tab goes e-mail, password, "Iniciar sesión" and back, and each stop looks focused.
    void tabRecorreElFormulario()
    {
        LoginPage &pagina = abrir();
        pagina.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pagina));
        QTRY_VERIFY(campo(u"campoEmail"_s)->hasFocus());
        auto *iniciar = hijo<QPushButton>(&pagina, u"botonIniciar"_s);
        // What each stop looks like without the focus: the box around a field, the button.
        const QList<QWidget *> paradas{hijo<CampoTexto>(&pagina, u"campoEmail"_s),
                                       hijo<CampoTexto>(&pagina, u"campoPassword"_s), iniciar};
        const QList<QWidget *> enfocados{campo(u"campoEmail"_s), campo(u"campoPassword"_s),
                                         iniciar};
        QList<QImage> sinFoco;
        for (QWidget *parada : paradas)
            sinFoco.append(parada == paradas.first() ? QImage() : imagen(parada));

        for (qsizetype i = 1; i < paradas.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), enfocados.at(i));
            QVERIFY2(imagen(paradas.at(i)) != sinFoco.at(i),
                     qPrintable(enfocados.at(i)->objectName()));
        }
        // Typed after the first Tab, the password lands in its field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTRY_COMPARE(QApplication::focusWidget(), enfocados.at(1));
        QTest::keyClicks(QApplication::focusWidget(), u"secreta1"_s);
        QCOMPARE(campo(u"campoPassword"_s)->text(), u"secreta1"_s);
        // Left with the keyboard, the button looks as before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), iniciar);
        QTest::keyClick(iniciar, Qt::Key_Backtab);
        QTRY_VERIFY(!iniciar->hasFocus());
        QCOMPARE(imagen(iniciar), sinFoco.last());
    }
};

TOVARAL_PRUEBA(TstLoginPage)
#include "tst_login_page.moc"
