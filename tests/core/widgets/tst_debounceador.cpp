#include "core/widgets/debounceador.h"
#include "registro_pruebas.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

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
        int pausasLargas = 0;
        // Set at each key, a little short of the pause: the run must find it fired. Timers
        // fire in the order they are due, so a loaded machine cannot turn that around.
        auto pausaCumplida = std::make_shared<bool>(false);
        bool corrioTrasLaPausa = false;
        for (int tecla = 1; tecla <= 5; ++tecla) {
            if (tecla > 1) {
                // Keys typed inside the pause: the debouncer is about time, so is this test.
                QTest::qWait(100);
                // A loaded machine may stretch a wait past the pause; that run is legitimate.
                if (reloj.elapsed() - ultimaTecla >= 200)
                    ++pausasLargas;
            }
            ultimaTecla = reloj.elapsed();
            pausaCumplida = std::make_shared<bool>(false);
            debounceador.ejecutar([&, tecla, cumplida = pausaCumplida] {
                corridas.append(tecla);
                corrioTrasLaPausa = *cumplida;
            });
            QTimer::singleShot(std::chrono::milliseconds(200), Qt::PreciseTimer, this,
                               [cumplida = pausaCumplida] { *cumplida = true; });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!corridas.isEmpty() && corridas.last() == 5, 5000);
        QVERIFY(corrioTrasLaPausa);
        QTest::qWait(400); // past another pause: no late run may follow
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
        QTest::qWait(500); // past the pause: the cancelled run must not come
        QCOMPARE(corridas, 0);
    }

    void destruirloTambienLaImpide()
    {
        int corridas = 0;
        {
            Debounceador debounceador;
            debounceador.ejecutar([&] { ++corridas; });
        }
        QTest::qWait(500); // past the pause: the run of a destroyed debouncer must not come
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
