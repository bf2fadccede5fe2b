/*
 * Exercises the page navigator against real QStackedWidget containers: pushing, popping,
 * replacing, resetting to a named route, and working with no container at all. The tests reach the
 * navigator through navegador(), so its state carries over from one to the next; a test that
 * attaches a local stack detaches it before the stack goes out of scope. Deletion is watched
 * through QPointer, which turns null when the widget dies. Where a page is deleted only after the
 * call, the check polls with QTRY_VERIFY so that the event loop can run.
 */
#include "core/navigation/navegador.h"
#include "registro_pruebas.h"

#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using namespace tvx;

namespace {
QWidget *pagina(const QString &nombre)
{
    auto *w = new QWidget;
    w->setObjectName(nombre);
    return w;
}
} // namespace

class TstNavegador : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init before each test function, so the route is registered again every
        // time. The factory builds a new page at each call.
        navegador().registrarRuta(QStringLiteral("/login"),
                                  [] { return pagina(QStringLiteral("login")); });
    }

    void sinContenedorNoHaceNada()
    {
        navegador().establecerContenedor(nullptr);
        // A QPointer, because push destroys a page it cannot place; a plain pointer would dangle
        // and the check below could not be made.
        QPointer<QWidget> suelta = pagina(QStringLiteral("a"));
        QVERIFY(!navegador().push(suelta));
        QVERIFY(!suelta); // handed over: not leaked
        QVERIFY(!navegador().pop());
        QVERIFY(!navegador().reemplazarTodoCon(QStringLiteral("/login")));
        QVERIFY(!navegador().pushNamed(QStringLiteral("/login")));
        QVERIFY(!navegador().paginaActual());
        QCOMPARE(navegador().profundidad(), 0);

        // A container that goes away leaves the navigator inactive again.
        auto *pila = new QStackedWidget;
        navegador().establecerContenedor(pila);
        QVERIFY(navegador().push(pagina(QStringLiteral("b"))));
        delete pila;
        QVERIFY(!navegador().activo());
        QVERIFY(!navegador().pushNamed(QStringLiteral("/login")));
    }

    void pilaDePaginas()
    {
        QStackedWidget pila;
        navegador().establecerContenedor(&pila);
        pila.show();
        QPointer<QWidget> raiz = pagina(QStringLiteral("raiz"));
        QVERIFY(navegador().push(raiz));
        QPointer<QWidget> segunda = pagina(QStringLiteral("segunda"));
        QVERIFY(navegador().push(segunda));
        QCOMPARE(pila.currentWidget(), segunda.data());
        QCOMPARE(navegador().profundidad(), 2);

        QVERIFY(navegador().pop());
        QCOMPARE(pila.currentWidget(), raiz.data());
        QTRY_VERIFY(!segunda);       // deleted after the call
        QVERIFY(!navegador().pop()); // the last page stays
        QCOMPARE(navegador().paginaActual(), raiz.data());

        QPointer<QWidget> nueva = pagina(QStringLiteral("nueva"));
        // Replacing works on the only page, where pop has just refused, and keeps the depth at 1.
        QVERIFY(navegador().reemplazar(nueva));
        QCOMPARE(navegador().profundidad(), 1);
        QCOMPARE(pila.currentWidget(), nueva.data());
        QTRY_VERIFY(!raiz);

        // An unknown route must fail before it touches the stack.
        QVERIFY(!navegador().pushNamed(QStringLiteral("/desconocida")));
        QCOMPARE(navegador().profundidad(), 1);
        navegador().establecerContenedor(nullptr);
    }

    void reemplazarTodoConLogin()
    {
        QStackedWidget pila;
        navegador().establecerContenedor(&pila);
        QList<QPointer<QWidget>> viejas;
        for (int i = 0; i < 3; ++i) {
            viejas.append(pagina(QString::number(i)));
            navegador().push(viejas.last());
        }
        // Created after the three pushes, so the single signal it counts is the replacement's: one
        // change, not one for each page removed.
        QSignalSpy cambios(&navegador(), &Navegador::paginaCambiada);
        QVERIFY(navegador().reemplazarTodoCon(QStringLiteral("/login")));
        QCOMPARE(navegador().profundidad(), 1);
        QCOMPARE(navegador().paginaActual()->objectName(), QStringLiteral("login"));
        QCOMPARE(cambios.size(), 1);
        for (const auto &vieja : viejas) {
            QVERIFY(!navegador().contiene(vieja));
            QTRY_VERIFY(!vieja);
        }
        navegador().establecerContenedor(nullptr);
    }

    void unaPaginaPuedeQuitarseDesdeSuBoton()
    {
        QStackedWidget pila;
        navegador().establecerContenedor(&pila);
        pila.show();
        navegador().push(pagina(QStringLiteral("raiz")));
        auto *detalle = pagina(QStringLiteral("detalle"));
        auto *volver = new QPushButton(QStringLiteral("Volver"), detalle);
        // The handler removes the page that owns the button while the click is still being
        // delivered. Deleting the page at once would destroy the sender inside its own signal.
        QObject::connect(volver, &QPushButton::clicked, detalle, [] { navegador().pop(); });
        navegador().push(detalle);
        QPointer<QWidget> vigilada(detalle);
        QTest::mouseClick(volver, Qt::LeftButton);
        QTRY_VERIFY(!vigilada);
        QCOMPARE(navegador().paginaActual()->objectName(), QStringLiteral("raiz"));
        navegador().establecerContenedor(nullptr);
    }
};

TOVARAL_PRUEBA(TstNavegador)
#include "tst_navegador.moc"
