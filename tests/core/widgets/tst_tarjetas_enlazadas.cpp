// The cards of a paged list kept from one drawing to the next: a new query or page binds the
// same widgets to other items, a card's button acts on what the card shows now, and the pager
// follows. Also the search over a list long enough to be split over the worker pool.
#include "core/utils/busqueda.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tarjetas_enlazadas.h"
#include "core/widgets/utilidades_layout.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <numeric>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

QStringList nombres(int n)
{
    QStringList lista;
    for (int i = 1; i <= n; ++i)
        lista.append(u"pieza %1"_s.arg(i));
    return lista;
}

// A list of buttons, one per item, each reporting the item it shows when clicked.
struct EscenaTarjetas
{
    QStringList elegidos;
    int creadas = 0;
    int llenadas = 0;
    ListaBuscable<QString> lista{[](const QString &s) { return QStringList{s}; }};
    TarjetasEnlazadas<QString> tarjetas{
        [this](int lugar) {
            ++creadas;
            auto *boton = new QPushButton;
            QObject::connect(boton, &QPushButton::clicked,
                             [this, lugar] { elegidos.append(tarjetas.item(lugar)); });
            return boton;
        },
        [this](QWidget *tarjeta, const QString &item) {
            ++llenadas;
            static_cast<QPushButton *>(tarjeta)->setText(item);
        }};
    ListaPaginada vista{[this] { pintar(); }};

    void pintar()
    {
        // The pager moves the view's own page index.
        const QList<qsizetype> filtrados = lista.indicesFiltrados();
        vista.mostrarPagina(tarjetas, itemsDePagina(vista.lote().paginar(filtrados), lista.items()),
                            filtrados.size());
    }
    void buscar(const QString &consulta)
    {
        lista.establecerConsulta(consulta);
        vista.lote().reiniciar();
        pintar();
    }
    QStringList textos() const
    {
        QStringList t;
        for (QWidget *tarjeta : tarjetas.enUso())
            t.append(static_cast<QPushButton *>(tarjeta)->text());
        return t;
    }
};

} // namespace

class TstTarjetasEnlazadas : public QObject
{
    Q_OBJECT
private slots:
    void unaTeclaReusaLasTarjetas()
    {
        EscenaTarjetas s;
        s.lista.establecer(nombres(45));
        s.vista.resize(400, 600);
        s.vista.show();
        s.pintar();
        QCOMPARE(s.creadas, 20);
        const QList<QWidget *> primeras = s.tarjetas.enUso();
        QCOMPARE(s.textos().first(), u"pieza 1"_s);

        // Ten matches fit on the first ten cards: the same widgets, the rest hidden.
        s.buscar(u"4"_s);
        QCOMPARE(s.textos(), QStringList({u"pieza 4"_s, u"pieza 14"_s, u"pieza 24"_s, u"pieza 34"_s,
                                          u"pieza 40"_s, u"pieza 41"_s, u"pieza 42"_s,
                                          u"pieza 43"_s, u"pieza 44"_s, u"pieza 45"_s}));
        QCOMPARE(s.tarjetas.enUso(), primeras.mid(0, 10));
        for (QWidget *sobrante : primeras.mid(10))
            QVERIFY(sobrante->isHidden());
        QCOMPARE(s.creadas, 20);

        // A card's button acts on the item the card shows now.
        static_cast<QPushButton *>(primeras.at(1))->click();
        QCOMPARE(s.elegidos, QStringList{u"pieza 14"_s});

        s.buscar(u"zzz"_s);
        QVERIFY(s.tarjetas.enUso().isEmpty());
        for (QWidget *tarjeta : primeras)
            QVERIFY(tarjeta->isHidden());
        s.buscar(QString());
        QCOMPARE(s.tarjetas.enUso(), primeras);
        QCOMPARE(s.creadas, 20);
    }

    void elPaginadorEnlazaLaPaginaSiguiente()
    {
        EscenaTarjetas s;
        s.lista.establecer(nombres(45));
        s.vista.show();
        s.pintar();
        const QList<QWidget *> primeras = s.tarjetas.enUso();
        QCOMPARE(s.vista.paginacion()->textoRango(), u"1–20 de 45"_s);
        s.vista.paginacion()->botonSiguiente()->click();
        s.vista.paginacion()->botonSiguiente()->click();
        QCOMPARE(s.vista.paginacion()->textoRango(), u"41–45 de 45"_s);
        QCOMPARE(s.textos(), QStringList({u"pieza 41"_s, u"pieza 42"_s, u"pieza 43"_s,
                                          u"pieza 44"_s, u"pieza 45"_s}));
        QCOMPARE(s.tarjetas.enUso(), primeras.mid(0, 5));
        static_cast<QPushButton *>(primeras.at(4))->click();
        QCOMPARE(s.elegidos, QStringList{u"pieza 45"_s});
        // A longer page later shows the kept cards again, and builds none.
        s.vista.paginacion()->botonAnterior()->click();
        QCOMPARE(s.tarjetas.enUso(), primeras);
        QCOMPARE(s.creadas, 20);
    }

    // With a budget a page's cards arrive over several turns, each bound to its item as it
    // comes, and asking for the cards builds the ones still owed at once.
    void conPresupuestoLlegaPorTurnos()
    {
        EscenaTarjetas s;
        s.tarjetas.establecerPresupuesto(std::chrono::milliseconds(0)); // one card per turn
        s.lista.establecer(nombres(45));
        s.vista.show();
        s.pintar();
        QCOMPARE(s.creadas, 1);
        QCOMPARE(s.llenadas, 1); // filled once, inside the turn's budget
        QVERIFY(s.tarjetas.hechas().first()->isVisible());
        // What is on screen now, without building for the asking.
        QCOMPARE(s.tarjetas.hechas().size(), 1);
        QCOMPARE(s.creadas, 1);

        // A new query while cards are owed: those still to come show its items.
        s.buscar(u"4"_s);
        QCOMPARE(s.creadas, 2);
        QTRY_COMPARE(s.creadas, 10);
        const QStringList conCuatro{u"pieza 4"_s,  u"pieza 14"_s, u"pieza 24"_s, u"pieza 34"_s,
                                    u"pieza 40"_s, u"pieza 41"_s, u"pieza 42"_s, u"pieza 43"_s,
                                    u"pieza 44"_s, u"pieza 45"_s};
        QCOMPARE(s.textos(), conCuatro);
        for (QWidget *tarjeta : s.tarjetas.enUso())
            QVERIFY(tarjeta->isVisible());
        QCoreApplication::processEvents(); // and no card beyond the matches
        QCOMPARE(s.creadas, 10);

        s.buscar(QString());
        QCOMPARE(s.creadas, 11);
        QCOMPARE(s.textos(), nombres(20));
        QCOMPARE(s.creadas, 20);
        static_cast<QPushButton *>(s.tarjetas.enUso().at(19))->click();
        QCOMPARE(s.elegidos, QStringList{u"pieza 20"_s});
    }

    // Cards whose pieces come and go as they are filled grow and shrink, and the column lays
    // them out again once they all are: none overlaps the next, none is cut.
    void lasTarjetasQueCrecenSeAcomodan()
    {
        ListaPaginada vista{[] {}};
        TarjetasEnlazadas<QString> tarjetas{
            [](int) {
                auto *tarjeta = new QWidget;
                auto *columna = new QVBoxLayout(tarjeta);
                columna->addWidget(new QLabel(tarjeta));
                auto *extra = new QLabel(u"con uno"_s, tarjeta);
                extra->setObjectName(u"extra"_s);
                extra->setMinimumHeight(60);
                columna->addWidget(extra);
                return tarjeta;
            },
            [](QWidget *tarjeta, const QString &item) {
                tarjeta->findChild<QLabel *>()->setText(item);
                tarjeta->findChild<QLabel *>(u"extra"_s)->setVisible(item.contains(u'1'));
            }};
        vista.resize(400, 600);
        vista.show();
        const auto acomodadas = [&tarjetas] {
            const QList<QWidget *> enUso = tarjetas.enUso();
            for (qsizetype i = 0; i < enUso.size(); ++i) {
                const QWidget *tarjeta = enUso.at(i);
                if (tarjeta->height() < tarjeta->layout()->minimumSize().height())
                    return false;
                if (i + 1 < enUso.size() && enUso.at(i + 1)->y() <= tarjeta->geometry().bottom())
                    return false;
            }
            return true;
        };
        const QStringList sinUno{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
        vista.mostrarPagina(tarjetas, sinUno);
        QTRY_VERIFY(acomodadas());
        const int alto = tarjetas.enUso().first()->height();
        vista.mostrarPagina(tarjetas, QStringList{u"1"_s, u"b"_s, u"12"_s, u"d"_s});
        QTRY_VERIFY(acomodadas());
        QVERIFY(tarjetas.enUso().first()->height() >= alto + 60);
        vista.mostrarPagina(tarjetas, sinUno);
        QTRY_COMPARE(tarjetas.enUso().first()->height(), alto);
        QVERIFY(acomodadas());
    }

    // A list folded away disables what Tab would reach in it and gives back only that: a
    // button its page had disabled stays so, and one disabled with the whole page comes back.
    void plegarDevuelveSoloLoQueDesactivo()
    {
        QWidget pagina;
        auto *lista = new QWidget(&pagina);
        auto *columna = new QVBoxLayout(lista);
        auto *abrir = new QPushButton(u"Abrir"_s, lista);
        auto *cerrado = new QPushButton(u"Cerrado"_s, lista);
        auto *texto = new QLabel(u"Pieza"_s, lista);
        columna->addWidget(abrir);
        columna->addWidget(cerrado);
        columna->addWidget(texto);
        cerrado->setEnabled(false);

        plegar(lista, true);
        QVERIFY(estaPlegada(lista));
        QVERIFY(!abrir->isEnabled());
        QVERIFY(texto->isEnabled()); // out of Tab's reach, left alone
        pagina.setEnabled(false);
        pagina.setEnabled(true);
        QVERIFY(!abrir->isEnabled());
        plegar(lista, false);
        QVERIFY(!estaPlegada(lista));
        QVERIFY(abrir->isEnabled());
        QVERIFY(!cerrado->isEnabled());

        // Folded again while the whole page is disabled, as under a dialog.
        pagina.setEnabled(false);
        plegar(lista, true);
        pagina.setEnabled(true);
        QVERIFY(!abrir->isEnabled());
        plegar(lista, false);
        QVERIFY(abrir->isEnabled());
        QVERIFY(!cerrado->isEnabled());
    }

    // Past the size where the scan is split into runs, the matches keep the list's order and
    // are those a plain loop finds, from the whole list or from the previous matches.
    void busquedaLargaEnTrozos_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("anterior");
        QTest::newRow("todas") << u"parte"_s << QString();
        QTest::newRow("pocas") << u"77"_s << QString();
        QTest::newRow("ninguna") << u"zzz"_s << QString();
        QTest::newRow("dos palabras") << u"parte 9 freno"_s << QString();
        QTest::newRow("sigue tecleando") << u"freno 12"_s << u"freno"_s;
    }
    void busquedaLargaEnTrozos()
    {
        QFETCH(QString, consulta);
        QFETCH(QString, anterior);
        QList<QString> textos;
        const QStringList tipos{u"freno"_s, u"filtro"_s, u"bujia"_s};
        for (int i = 0; i < 100000; ++i)
            textos.append(u"parte %1 %2"_s.arg(i).arg(tipos.at(i % 3)));
        const ConsultaBusqueda busqueda(consulta);
        QList<qsizetype> esperadas;
        for (qsizetype i = 0; i < textos.size(); ++i)
            if (busqueda.coincide(textos.at(i)))
                esperadas.append(i);
        if (anterior.isEmpty()) {
            QCOMPARE(busqueda.coincidencias(textos), esperadas);
        } else {
            const QList<qsizetype> previas = ConsultaBusqueda(anterior).coincidencias(textos);
            QCOMPARE(busqueda.coincidencias(textos, previas), esperadas);
        }
        QList<qsizetype> todas(textos.size());
        std::iota(todas.begin(), todas.end(), qsizetype(0));
        QCOMPARE(
            filtrarPosiciones(todas, [&](qsizetype i) { return busqueda.coincide(textos.at(i)); }),
            esperadas);
    }
};

TOVARAL_PRUEBA(TstTarjetasEnlazadas)
#include "tst_tarjetas_enlazadas.moc"
