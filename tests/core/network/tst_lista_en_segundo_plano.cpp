#include "core/network/lista_en_segundo_plano.h"
#include "core/utils/json.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <string>

using namespace tvx;
using namespace Qt::StringLiterals;

namespace {

struct Fila
{
    qint64 n = 0;
    QString nombre;
    static Fila fromJson(const Json &json)
    {
        return {leerEntero(json, "n"), leerTexto(json, "nombre")};
    }
};

// `cantidad` rows, the one at `mala` (if any) without its name; long enough to be read in runs.
QByteArray cuerpoDe(int cantidad, int mala = -1)
{
    Json lista = Json::array();
    for (int i = 0; i < cantidad; ++i) {
        Json fila{{"n", i},
                  {"nombre", "Fila número " + std::to_string(i) + " con texto de relleno"}};
        if (i == mala)
            fila.erase("nombre");
        lista.push_back(fila);
    }
    return QByteArray::fromStdString(lista.dump());
}

} // namespace

class TstListaEnSegundoPlano : public QObject
{
    Q_OBJECT
private slots:
    // Read in runs, the list is the one a whole read gives, in order; a sum over runs equals the
    // sum over the whole.
    void lasCorridasDanLoMismo_data()
    {
        QTest::addColumn<int>("cantidad");
        QTest::newRow("vacía") << 0;
        QTest::newRow("corta: de una pieza") << 3;
        QTest::newRow("larga: en corridas con resto") << 3001;
    }
    void lasCorridasDanLoMismo()
    {
        QFETCH(int, cantidad);
        const QByteArray cuerpo = cuerpoDe(cantidad);
        const QList<Fila> filas = leerListaEnTrozos<Fila>(cuerpo);
        const QList<Fila> enteras = leerLista<Fila>(decodificarCuerpo(cuerpo));
        QCOMPARE(filas.size(), enteras.size());
        for (qsizetype i = 0; i < filas.size(); ++i) {
            QCOMPARE(filas.at(i).n, qint64(i));
            QCOMPARE(filas.at(i).nombre, enteras.at(i).nombre);
        }

        // Runs are summed in the list's order: the first item seen is item 0.
        struct Suma
        {
            qint64 total = 0;
            qint64 primero = -1;
        };
        auto resumir = [](const Json &lista) {
            const QList<Fila> trozo = leerLista<Fila>(lista);
            Suma s;
            for (const Fila &f : trozo)
                s.total += f.n;
            if (!trozo.isEmpty())
                s.primero = trozo.first().n;
            return s;
        };
        auto unir = [](Suma &a, const Suma &b) {
            a.total += b.total;
            if (a.primero < 0)
                a.primero = b.primero;
        };
        const Suma suma = resumirListaDeCuerpo<Suma>(cuerpo, resumir, unir);
        QCOMPARE(suma.total, qint64(cantidad) * (cantidad - 1) / 2);
        QCOMPARE(suma.primero, cantidad > 0 ? 0 : -1);
    }

    // One unreadable item fails the whole list with the same error a whole read gives.
    void unItemMaloFallaLaLista_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::newRow("sin un campo, en una corrida tardía") << cuerpoDe(3001, 2900);
        QByteArray roto = cuerpoDe(3001);
        roto.insert(roto.indexOf("\"n\":1500"), "}");
        QTest::newRow("JSON roto a media lista") << roto;
    }
    void unItemMaloFallaLaLista()
    {
        QFETCH(QByteArray, cuerpo);
        QString esperado;
        try {
            leerLista<Fila>(decodificarCuerpo(cuerpo));
        } catch (const std::exception &e) {
            esperado = QString::fromUtf8(e.what());
        }
        QVERIFY(!esperado.isEmpty());
        QString obtenido;
        try {
            leerListaEnTrozos<Fila>(cuerpo);
        } catch (const std::exception &e) {
            obtenido = QString::fromUtf8(e.what());
        }
        QCOMPARE(obtenido, esperado);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstListaEnSegundoPlano)
#include "tst_lista_en_segundo_plano.moc"
