#include "core/utils/textos_busqueda.h"
#include "core/widgets/lista_buscable.h"
#include "registro_pruebas.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

struct Pieza
{
    QString id;
    QString nombre;
    QString sku;
    int stock = 0;
};

ListaBuscable<Pieza> nuevaLista()
{
    return ListaBuscable<Pieza>(
        [](const Pieza &p) {
            return QStringList{p.nombre, p.sku};
        },
        [](const Pieza &p) { return p.id; });
}

QStringList ids(const QList<Pieza> &piezas)
{
    QStringList resultado;
    for (const Pieza &p : piezas)
        resultado << p.id;
    return resultado;
}

// Notes the thread that frees it: shared by every item of a list, it goes with the last one.
struct Testigo
{
    std::atomic<QThread *> *hilo;
    ~Testigo() { hilo->store(QThread::currentThread()); }
};

struct PiezaConTestigo
{
    QString nombre;
    std::shared_ptr<Testigo> testigo;
};

} // namespace

class TstListaBuscable : public QObject
{
    Q_OBJECT
private slots:
    void filtra_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("esperados");
        QTest::newRow("vacía: todos en orden") << u""_s << QStringList{u"1"_s, u"2"_s, u"3"_s};
        QTest::newRow("sin acentos ni mayúsculas") << u"BALATA"_s << QStringList{u"1"_s};
        QTest::newRow("palabras en cualquier orden") << u"aire filtro"_s << QStringList{u"2"_s};
        QTest::newRow("por sku") << u"ac-53"_s << QStringList{u"3"_s};
        QTest::newRow("nada") << u"llanta"_s << QStringList{};
    }

    void filtra()
    {
        QFETCH(QString, consulta);
        auto lista = nuevaLista();
        lista.establecer({{u"1"_s, u"Balata delantera"_s, u"BAL-1"_s, 3},
                          {u"2"_s, u"Filtro de aire"_s, u"FA-2"_s, 0},
                          {u"3"_s, u"Aceite sintético"_s, u"AC-53"_s, 9}});
        lista.establecerConsulta(consulta);
        QTEST(ids(lista.filtrados()), "esperados");

        // The same items with their texts built elsewhere (on a load's worker) filter the same;
        // texts that do not line up with the items are built again.
        for (const qsizetype quitar : {0, 1}) {
            QList<QString> textos;
            for (const Pieza &p : lista.items())
                textos.append(calcularTextoBusqueda({p.nombre, p.sku}));
            textos.resize(textos.size() - quitar);
            auto precalculada = nuevaLista();
            precalculada.establecer(lista.items(), textos);
            precalculada.establecerConsulta(consulta);
            QTEST(ids(precalculada.filtrados()), "esperados");
        }
    }

    // A new query goes back to page one; a stock change keeps the search texts of known items
    // (no recomputation) and takes new items in.
    void paginasYTextosConservados()
    {
        auto lista = nuevaLista();
        QList<Pieza> muchas;
        for (int i = 0; i < 45; ++i)
            muchas.append({QString::number(i), QStringLiteral("Bujía %1").arg(i), {}, i});
        lista.establecer(muchas);
        lista.avanzar();
        lista.avanzar();
        auto pagina = lista.paginaVisible();
        QCOMPARE(pagina.desde, 41);
        QCOMPARE(pagina.hasta, 45);
        QVERIFY(!pagina.haySiguiente);
        lista.establecerConsulta(QStringLiteral("bujia"));
        pagina = lista.paginaVisible();
        QCOMPARE(pagina.desde, 1);
        QCOMPARE(pagina.items.size(), 20);

        // Items renamed without recomputing keep their old texts, also when they moved; a new
        // one is found.
        const QList<Pieza> movidas = {{u"99"_s, u"Bujía nueva"_s, {}, 1},
                                      {u"5"_s, u"Otro nombre"_s, {}, 1},
                                      {u"0"_s, u"Otro nombre"_s, {}, 1}};
        lista.establecer(movidas, false);
        QCOMPARE(ids(lista.filtrados()), (QStringList{u"99"_s, u"5"_s, u"0"_s}));
        QList<Pieza> cambiadas = {{u"0"_s, u"Otro nombre"_s, {}, 1},
                                  {u"99"_s, u"Bujía nueva"_s, {}, 1}};
        lista.establecer(cambiadas, false);
        QCOMPARE(ids(lista.filtrados()), (QStringList{u"0"_s, u"99"_s}));
        lista.establecer(cambiadas, true);
        QCOMPARE(ids(lista.filtrados()), QStringList{u"99"_s});
    }

    // Texts built on the pool line up with the items across its runs, and a page of a filtered
    // list holds the filtered items of that page.
    void textosEnParaleloYPaginaFiltrada()
    {
        QList<Pieza> muchas;
        for (int i = 0; i < 1300; ++i)
            muchas.append({QString::number(i), (i % 3 ? u"Balata %1"_s : u"Bujía %1"_s).arg(i),
                           u"SKU-%1"_s.arg(i), i});
        auto lista = nuevaLista();
        const QList<QString> textos = textosBusquedaEnParalelo<Pieza>(muchas, lista.campos());
        QCOMPARE(textos.size(), muchas.size());
        for (qsizetype i = 0; i < muchas.size(); ++i)
            QCOMPARE(textos.at(i), calcularTextoBusqueda({muchas.at(i).nombre, muchas.at(i).sku}));

        lista.establecer(muchas, textos);
        lista.establecerConsulta(u"bujia"_s);
        lista.avanzar();
        const auto pagina = lista.paginaVisible();
        QCOMPARE(lista.cantidadFiltrados(), 434);
        QCOMPARE(pagina.desde, 21);
        QCOMPARE(pagina.hasta, 40);
        QCOMPARE(ids(pagina.items), ids(lista.filtrados().mid(20, 20)));
        QCOMPARE(pagina.items.first().id, u"60"_s);
    }

    // Typing on filters only the previous matches; every step must still equal a
    // fresh filter, whether the query grew, shrank, changed words or the items
    // changed under it.
    void consultasSeguidas_data()
    {
        QTest::addColumn<QStringList>("consultas");
        QTest::newRow("tecleando")
            << QStringList{u"b"_s, u"bu"_s, u"buj"_s, u"bujia"_s, u"bujia 1"_s, u"bujia 12"_s};
        QTest::newRow("borrando") << QStringList{u"bujia 12"_s, u"bujia 1"_s, u"bujia"_s, u"b"_s,
                                                 QString()};
        QTest::newRow("otra palabra")
            << QStringList{u"bujia"_s, u"balata"_s, u"bal 3"_s, u"3 bal"_s, u"al 3"_s};
        QTest::newRow("palabra partida") << QStringList{u"ab"_s, u"a b"_s, u"ta 1"_s, u"ata 1"_s};
        QTest::newRow("cambio de items") << QStringList{u"bu"_s, u"*"_s, u"buj"_s};
        // "+N": N more items arrive at the end, as a catalog's lots do while someone types.
        QTest::newRow("lotes mientras se teclea")
            << QStringList{u"bu"_s, u"+30"_s, u"buj"_s, u"+20000"_s, u"bujia 1"_s, u"+5"_s,
                           u"b"_s, u"+7"_s, u"ab-3 bal"_s};
        QTest::newRow("lote y luego otra palabra")
            << QStringList{u"bal"_s, u"+40"_s, u"+40"_s, u"bujia"_s, u"+1"_s, QString()};
    }

    void consultasSeguidas()
    {
        QFETCH(QStringList, consultas);
        QList<Pieza> piezas;
        const auto pieza = [](int i) {
            return Pieza{QString::number(i),
                         (i % 3 ? u"Bujía "_s : u"Balata "_s) + QString::number(i),
                         u"AB-%1"_s.arg(i % 7), i};
        };
        for (int i = 0; i < 60; ++i)
            piezas.append(pieza(i));
        auto lista = nuevaLista();
        lista.establecer(piezas);
        for (const QString &consulta : std::as_const(consultas)) {
            if (consulta.startsWith(u'+')) {
                QList<Pieza> lote;
                for (int i = 0; i < consulta.mid(1).toInt(); ++i)
                    lote.append(pieza(int(piezas.size()) + i));
                piezas.append(lote);
                lista.agregar(lote);
                QCOMPARE(lista.size(), piezas.size());
            }
            if (consulta == u"*"_s) { // the items change: nothing of the last filter may stay
                piezas.removeFirst();
                piezas.append({u"99"_s, u"Bujía sola"_s, {}, 0});
                lista.establecer(piezas);
                continue;
            }
            if (!consulta.startsWith(u'+'))
                lista.establecerConsulta(consulta);
            auto nueva = nuevaLista();
            nueva.establecer(piezas);
            nueva.establecerConsulta(lista.consulta());
            QCOMPARE(ids(lista.filtrados()), ids(nueva.filtrados()));
            QCOMPARE(lista.indicesFiltrados(), nueva.indicesFiltrados());
        }
    }

    // A whole catalog is freed on a worker, so that leaving its page does not hold the
    // interface thread; a short list is freed where it goes, as before.
    void listaGrandeSeLiberaAparte_data()
    {
        QTest::addColumn<int>("cantidad");
        QTest::addColumn<bool>("aparte");
        QTest::newRow("corta") << 50 << false;
        QTest::newRow("catálogo") << 20000 << true;
    }
    void listaGrandeSeLiberaAparte()
    {
        QFETCH(int, cantidad);
        QFETCH(bool, aparte);
        std::atomic<QThread *> hilo{nullptr};
        {
            auto testigo = std::make_shared<Testigo>(&hilo);
            QList<PiezaConTestigo> piezas;
            for (int i = 0; i < cantidad; ++i)
                piezas.append({u"Balata %1"_s.arg(i), testigo});
            testigo.reset();
            ListaBuscable<PiezaConTestigo> lista(
                [](const PiezaConTestigo &p) { return QStringList{p.nombre}; });
            lista.establecer(std::move(piezas));
            lista.establecerConsulta(u"balata 1"_s);
            QVERIFY(!lista.filtrados().isEmpty());
        }
        QTRY_VERIFY(hilo.load() != nullptr);
        QCOMPARE(hilo.load() != QThread::currentThread(), aparte);
    }
};

TOVARAL_PRUEBA(TstListaBuscable)
#include "tst_lista_buscable.moc"
