#include "core/widgets/columna_por_tandas.h"
#include "core/widgets/lista_filas.h"
#include "registro_pruebas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

constexpr int kAlto = 40;
constexpr int kEspacio = 8;

// A row of a label and a button; the button reports the item its row shows when clicked.
struct Escena
{
    QStringList items;
    QList<qsizetype> pulsados;
    int creadas = 0;
    int enlaces = 0;
    ListaFilas *lista = nullptr;

    explicit Escena(int cantidad)
    {
        for (int i = 0; i < cantidad; ++i)
            items << u"Cotización %1"_s.arg(i);
        lista = new ListaFilas(
            kAlto,
            [this](QWidget *padre) {
                ++creadas;
                auto *fila = new QWidget(padre);
                auto *caja = new QHBoxLayout(fila);
                caja->addWidget(new QLabel(fila));
                auto *boton = new QPushButton(u"Apartar"_s, fila);
                caja->addWidget(boton);
                QObject::connect(boton, &QPushButton::clicked, boton,
                                 [this, boton] { pulsados << lista->indiceDe(boton); });
                return fila;
            },
            [this](QWidget *fila, qsizetype i) {
                ++enlaces;
                fila->findChild<QLabel *>()->setText(items.at(i));
            },
            kEspacio);
        lista->resize(400, 300);
        lista->show();
        lista->establecerCantidad(cantidad);
    }
    ~Escena() { delete lista; }

    QStringList textosVisibles() const
    {
        QStringList textos;
        for (QWidget *fila : lista->filasVisibles())
            textos << fila->findChild<QLabel *>()->text();
        return textos;
    }
};

} // namespace

class TstListaFilas : public QObject
{
    Q_OBJECT
private slots:
    // Thousands of items cost a screenful of rows, and each row shows the item under it.
    void soloLasFilasEnVista_data()
    {
        QTest::addColumn<int>("desplazado");
        QTest::addColumn<int>("primero");
        QTest::newRow("arriba") << 0 << 0;
        QTest::newRow("a media lista") << 100 * (kAlto + kEspacio) << 100;
        QTest::newRow("a media fila") << 250 * (kAlto + kEspacio) + kAlto / 2 << 250;
        QTest::newRow("al final") << INT_MAX << 5000 - 300 / (kAlto + kEspacio) - 1;
    }
    void soloLasFilasEnVista()
    {
        QFETCH(int, desplazado);
        QFETCH(int, primero);
        Escena escena(5000);
        QVERIFY(QTest::qWaitForWindowExposed(escena.lista));
        escena.lista->verticalScrollBar()->setValue(desplazado);

        const int alto = escena.lista->viewport()->height();
        QVERIFY(escena.creadas <= alto / (kAlto + kEspacio) + 2);
        const QStringList textos = escena.textosVisibles();
        QVERIFY(!textos.isEmpty());
        QCOMPARE(textos.first(), escena.items.at(primero));
        for (qsizetype k = 0; k < textos.size(); ++k) {
            QCOMPARE(textos.at(k), escena.items.at(primero + k));
            QWidget *fila = escena.lista->filaDe(primero + k);
            QVERIFY(fila && fila->isVisible());
            QVERIFY(fila->geometry().intersects(escena.lista->viewport()->rect()));
        }
    }

    // A row's button acts on the item the row shows now, after the pool was reused.
    void elBotonActuaSobreSuFila()
    {
        Escena escena(5000);
        QVERIFY(QTest::qWaitForWindowExposed(escena.lista));
        escena.lista->mostrarIndice(1234);
        QWidget *fila = escena.lista->filaDe(1234);
        QVERIFY(fila);
        QCOMPARE(fila->findChild<QLabel *>()->text(), u"Cotización 1234"_s);
        QTest::mouseClick(fila->findChild<QPushButton *>(), Qt::LeftButton);
        QCOMPARE(escena.pulsados, QList<qsizetype>{1234});
    }

    // Scrolling by one row binds only the row that came into view.
    void desplazarEnlazaSoloLoNuevo()
    {
        Escena escena(5000);
        QVERIFY(QTest::qWaitForWindowExposed(escena.lista));
        const int antes = escena.enlaces;
        escena.lista->verticalScrollBar()->setValue(kAlto + kEspacio);
        QCOMPARE(escena.enlaces - antes, 1);
    }

    // A list that shrinks under the view shows its new end; an empty one shows no row.
    void cambiarLaCantidad()
    {
        Escena escena(5000);
        QVERIFY(QTest::qWaitForWindowExposed(escena.lista));
        escena.lista->verticalScrollBar()->setValue(INT_MAX);
        escena.items = escena.items.mid(0, 10);
        escena.lista->establecerCantidad(10);
        QCOMPARE(escena.textosVisibles().last(), u"Cotización 9"_s);
        QCOMPARE(escena.lista->filaDe(4000), nullptr);

        escena.lista->establecerCantidad(0);
        QVERIFY(escena.textosVisibles().isEmpty());
        QCOMPARE(escena.lista->verticalScrollBar()->maximum(), 0);
    }

    // A column inside a page's scroll area: the first batch at once, the next ones as the view
    // reaches the end, in order; a stopped column builds nothing more.
    void columnaPorTandas()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *lienzo = new QWidget;
        auto *columna = new QVBoxLayout(lienzo);
        area.setWidget(lienzo);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        ColumnaPorTandas tandas(&area, 40);
        tandas.mostrar(columna, 500, [](qsizetype i) {
            auto *fila = new QLabel(u"Venta %1"_s.arg(i));
            fila->setFixedHeight(30);
            return fila;
        });
        QCOMPARE(tandas.construidas(), 40);

        QScrollBar *barra = area.verticalScrollBar();
        QVERIFY(QTest::qWaitFor([&] {
            barra->setValue(barra->maximum());
            return tandas.construidas() == 500;
        }));
        const QList<QLabel *> filas = lienzo->findChildren<QLabel *>();
        QCOMPARE(filas.size(), 500);
        for (qsizetype i = 0; i < filas.size(); ++i)
            QCOMPARE(qobject_cast<QLabel *>(columna->itemAt(int(i))->widget())->text(),
                     u"Venta %1"_s.arg(i));

        tandas.mostrar(columna, 1000, [](qsizetype) { return new QLabel(); });
        tandas.detener();
        barra->setValue(barra->maximum());
        QCOMPARE(tandas.construidas(), 0);
        QCOMPARE(columna->count(), 540);
    }

    // With a time budget a batch stops early and goes on in the next turns: a budget of nothing
    // builds one row per turn, and the column still ends with every row, in order; a stop also
    // cancels the rest of a batch that was cut short.
    void columnaPorTandasConPresupuesto()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *lienzo = new QWidget;
        auto *columna = new QVBoxLayout(lienzo);
        area.setWidget(lienzo);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        ColumnaPorTandas tandas(&area, 40);
        tandas.establecerPresupuesto(std::chrono::milliseconds(0));
        const auto fila = [](qsizetype i) {
            auto *etiqueta = new QLabel(u"Cotización %1"_s.arg(i));
            etiqueta->setFixedHeight(30);
            return etiqueta;
        };
        tandas.mostrar(columna, 120, fila);
        QCOMPARE(tandas.construidas(), 1);
        QVERIFY(QTest::qWaitFor([&] { return tandas.construidas() >= 40; }));

        QScrollBar *barra = area.verticalScrollBar();
        QVERIFY(QTest::qWaitFor([&] {
            barra->setValue(barra->maximum());
            return tandas.construidas() == 120;
        }));
        QCOMPARE(columna->count(), 120);
        for (int i = 0; i < columna->count(); ++i)
            QCOMPARE(qobject_cast<QLabel *>(columna->itemAt(i)->widget())->text(),
                     u"Cotización %1"_s.arg(i));

        // Cut short, then stopped: the turns that were due build nothing.
        tandas.mostrar(columna, 50, fila);
        QCOMPARE(columna->count(), 121);
        tandas.detener();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(columna->count(), 121);
        QCOMPARE(tandas.construidas(), 0);
    }
};

TOVARAL_PRUEBA(TstListaFilas)
#include "tst_lista_filas.moc"
