#include "core/widgets/debounceador.h"
#include "registro_pruebas.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tvx;

class TstDebounceador : public QObject
{
    Q_OBJECT
private slots:
    void soloCorreLaUltimaTrasLaPausa()
    {
        Debounceador debounceador;
        QElapsedTimer reloj;
        reloj.start();
        QList<int> corridas;
        qint64 ultimaTecla = 0;
        qint64 corrioEn = -1;
        int pausasLargas = 0;
        for (int tecla = 1; tecla <= 5; ++tecla) {
            if (tecla > 1) {
                QTest::qWait(100);
                // A loaded machine may stretch a wait past the pause; that run is legitimate.
                if (reloj.elapsed() - ultimaTecla >= 200)
                    ++pausasLargas;
            }
            ultimaTecla = reloj.elapsed();
            debounceador.ejecutar([&, tecla] {
                corridas.append(tecla);
                corrioEn = reloj.elapsed();
            });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!corridas.isEmpty() && corridas.last() == 5, 5000);
        QVERIFY(corrioEn - ultimaTecla >= 200);
        QTest::qWait(400);
        QVERIFY(corridas.size() <= 1 + pausasLargas);
        if (pausasLargas == 0)
            QCOMPARE(corridas, QList<int>{5});
        QVERIFY(!debounceador.pendiente());
    }

    void disposeImpideLaCorrida()
    {
        int corridas = 0;
        Debounceador debounceador;
        debounceador.ejecutar([&] { ++corridas; });
        QVERIFY(debounceador.pendiente());
        debounceador.dispose();
        QVERIFY(!debounceador.pendiente());
        QTest::qWait(500);
        QCOMPARE(corridas, 0);
    }

    void destruirloTambienLaImpide()
    {
        int corridas = 0;
        {
            Debounceador debounceador;
            debounceador.ejecutar([&] { ++corridas; });
        }
        QTest::qWait(500);
        QCOMPARE(corridas, 0);
    }

    void laAccionPuedeVolverAProgramar()
    {
        Debounceador debounceador;
        int corridas = 0;
        std::function<void()> accion = [&] {
            if (++corridas < 2)
                debounceador.ejecutar(accion);
        };
        debounceador.ejecutar(accion);
        QTRY_COMPARE_WITH_TIMEOUT(corridas, 2, 5000);
    }
};

TOVARAL_PRUEBA(TstDebounceador)
#include "tst_debounceador.moc"
