/*
 * Takes a list through LoteVisible, which holds the page index and cuts out the items to show, and
 * checks what ControlPaginacion displays for that page. The lists hold the numbers from 1 up, so
 * an item's value is also its position. Most tests move the index first and paginate afterwards.
 * The last one closes the circle: a click runs a callback, the callback moves the index, and
 * actualizar hands the newly cut page back to the control.
 */
#include "core/widgets/control_paginacion.h"
#include "core/widgets/lote_visible.h"
#include "registro_pruebas.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {
// Because the value equals the 1-based position, the first item of a page can be compared directly
// with pagina.desde. Zero gives an empty list.
QList<int> numeros(int n)
{
    QList<int> lista;
    for (int i = 1; i <= n; ++i)
        lista.append(i);
    return lista;
}
} // namespace

class TstPaginacion : public QObject
{
    Q_OBJECT
private slots:
    void paginar_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("avances");
        QTest::addColumn<QString>("rango");
        QTest::addColumn<int>("primero");
        QTest::addColumn<int>("cuantos");
        QTest::addColumn<bool>("hayAnterior");
        QTest::addColumn<bool>("haySiguiente");
        QTest::newRow("45, página 1") << 45 << 0 << u"1–20 de 45"_s << 1 << 20 << false << true;
        QTest::newRow("45, página 2") << 45 << 1 << u"21–40 de 45"_s << 21 << 20 << true << true;
        // 45 items make pages of 20, 20 and 5, so index 2 starts at 2 * 20 + 1 = 41 and has
        // nothing after it.
        QTest::newRow("45, página 3") << 45 << 2 << u"41–45 de 45"_s << 41 << 5 << true << false;
        // Index 7 lies past the last index, 2, and must give the same page as the row before.
        QTest::newRow("45, más allá del final")
            << 45 << 7 << u"41–45 de 45"_s << 41 << 5 << true << false;
        // One item more than a page is the smallest total with a second page.
        QTest::newRow("21") << 21 << 0 << u"1–20 de 21"_s << 1 << 20 << false << true;
        // The last index here is 52, since 52 * 20 = 1040, so 60 advances are clamped to items
        // 1041 to 1045. The row also checks the thousands separator.
        QTest::newRow("miles") << 1045 << 60 << u"1,041–1,045 de 1,045"_s << 1041 << 5 << true
                               << false;
    }
    void paginar()
    {
        QFETCH(int, total);
        QFETCH(int, avances);
        QFETCH(QString, rango);
        QFETCH(int, primero);
        QFETCH(int, cuantos);
        QFETCH(bool, hayAnterior);
        QFETCH(bool, haySiguiente);

        LoteVisible lote;
        // avanzar receives no total, so it can't know the last page; the limit is applied when a
        // list is given to paginar.
        for (int i = 0; i < avances; ++i)
            lote.avanzar();
        const auto pagina = lote.paginar(numeros(total));
        QCOMPARE(pagina.items.size(), cuantos);
        // first() needs a non-empty list, so a row with a total of zero can't be added here;
        // listaVaciaNoMueveLaPagina covers that case.
        QCOMPARE(pagina.items.first(), primero);
        QCOMPARE(pagina.desde, primero);
        QCOMPARE(pagina.hasta, primero + cuantos - 1);

        QWidget padre;
        auto *control = new ControlPaginacion(pagina, total, {}, {}, &padre);
        padre.show();
        QCOMPARE(control->textoRango(), rango);
        QCOMPARE(control->botonAnterior()->isEnabled(), hayAnterior);
        QCOMPARE(control->botonSiguiente()->isEnabled(), haySiguiente);
        QVERIFY(control->isVisible());
    }

    void veinteOMenosOcultaElControl()
    {
        QWidget pagina;
        auto *columna = new QVBoxLayout(&pagina);
        LoteVisible lote;
        auto *control = new ControlPaginacion(lote.paginar(numeros(20)), 20, {}, {});
        // The control was built without a parent; the layout gives it to pagina, which then
        // deletes it.
        columna->addWidget(control);
        pagina.show();
        // isHidden is checked as well because isVisible would also be false if only the parent
        // were not shown.
        QVERIFY(control->isHidden());
        QVERIFY(!control->isVisible());

        // A list that grows past one page brings the pager back.
        control->actualizar(lote.paginar(numeros(21)), 21);
        QVERIFY(control->isVisible());
        control->actualizar(lote.paginar(numeros(0)), 0);
        QVERIFY(control->isHidden());
    }

    void listaVaciaNoMueveLaPagina()
    {
        LoteVisible lote;
        lote.avanzar();
        lote.avanzar();
        const auto vacia = lote.paginar(QList<int>());
        // An empty list reports 0 to 0, not a range starting at 1.
        QCOMPARE(vacia.desde, 0);
        QCOMPARE(vacia.hasta, 0);
        QVERIFY(!vacia.hayAnterior && !vacia.haySiguiente && vacia.items.isEmpty());
        // The index survives the empty list, so a list that is empty for a moment doesn't send the
        // user back to the first page.
        QCOMPARE(lote.pagina(), 2);
        // When items arrive the stored index is used, clamped.
        QCOMPARE(lote.paginar(numeros(45)).desde, 41);
        // 25 items have two pages, so index 2 falls to 1 and the page starts at 21. The clamped
        // index is also stored, as the next check shows.
        QCOMPARE(lote.paginar(numeros(25)).desde, 21); // the list shrank: its last page
        QCOMPARE(lote.pagina(), 1);
    }

    void retrocederEnLaPrimeraSeQueda()
    {
        LoteVisible lote;
        lote.retroceder();
        QCOMPARE(lote.pagina(), 0);
        lote.avanzar();
        lote.retroceder();
        lote.retroceder();
        QCOMPARE(lote.paginar(numeros(45)).desde, 1);
        lote.avanzar();
        lote.reiniciar();
        QCOMPARE(lote.pagina(), 0);
    }

    void losBotonesMuevenLaPagina()
    {
        const QList<int> lista = numeros(45);
        LoteVisible lote;
        ControlPaginacion *control = nullptr;
        // Captures control by reference while it is still null, so it may run only once the
        // constructor's result has been assigned.
        const auto reconstruir = [&] { control->actualizar(lote.paginar(lista), lista.size()); };
        control = new ControlPaginacion(
            lote.paginar(lista), lista.size(),
            [&] {
                lote.retroceder();
                reconstruir();
            },
            [&] {
                lote.avanzar();
                reconstruir();
            });
        // The control has no parent to delete it. Declared last, this owner goes first, while the
        // list and index used by the callbacks still exist.
        std::unique_ptr<ControlPaginacion> dueno(control);

        QTest::mouseClick(control->botonSiguiente(), Qt::LeftButton);
        QCOMPARE(control->textoRango(), u"21–40 de 45"_s);
        QTest::mouseClick(control->botonSiguiente(), Qt::LeftButton);
        QCOMPARE(control->textoRango(), u"41–45 de 45"_s);
        QVERIFY(!control->botonSiguiente()->isEnabled());
        QTest::mouseClick(control->botonSiguiente(), Qt::LeftButton); // disabled: nothing
        QCOMPARE(lote.pagina(), 2);
        QTest::mouseClick(control->botonAnterior(), Qt::LeftButton);
        QCOMPARE(control->textoRango(), u"21–40 de 45"_s);
    }
};

TOVARAL_PRUEBA(TstPaginacion)
#include "tst_paginacion.moc"
