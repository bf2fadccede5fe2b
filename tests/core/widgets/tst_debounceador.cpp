/*
 * Drives the debouncer with a clock that init installs and cleanup removes, so pauses end when a
 * test calls avanzar and not with real time. The tests program an action, move the clock and count
 * the runs; the last one takes the clock out and waits for the real timer.
 */
#include "core/widgets/debounceador.h"
#include "registro_pruebas.h"

#include <QtTest>

#include <chrono>
#include <functional>

using namespace tvx;
using namespace std::chrono_literals;

// The pause is counted on a clock the test moves, so each check sees one instant.
class TstDebounceador : public QObject
{
    Q_OBJECT
private slots:
    void init() { establecerRelojPausasParaPruebas(&_reloj); }
    void cleanup() { establecerRelojPausasParaPruebas(nullptr); }

    void soloCorreLaUltimaTrasLaPausa()
    {
        Debounceador debounceador;
        QList<int> corridas;
        // Keys typed inside the pause: each one starts it again.
        for (int tecla = 1; tecla <= 5; ++tecla) {
            // tecla is captured by copy because the fifth action runs after the loop, when the
            // loop variable no longer exists.
            debounceador.ejecutar([&, tecla] { corridas.append(tecla); });
            _reloj.avanzar(Debounceador::espera - 1ms);
            QVERIFY(corridas.isEmpty());
            QVERIFY(debounceador.pendiente());
        }
        // Completes the fifth pause only: the clock is now at 5 × espera − 4ms from the first
        // call, so a pause that was not restarted would have ended inside the loop.
        _reloj.avanzar(1ms);
        QCOMPARE(corridas, QList<int>{5});
        QVERIFY(!debounceador.pendiente());
        _reloj.avanzar(Debounceador::espera * 10); // no late run may follow
        QCOMPARE(corridas, QList<int>{5});
    }

    void disposeImpideLaCorrida()
    {
        int corridas = 0;
        Debounceador debounceador;
        debounceador.ejecutar([&] { ++corridas; });
        QVERIFY(debounceador.pendiente());
        debounceador.dispose();
        QVERIFY(!debounceador.pendiente());
        _reloj.avanzar(Debounceador::espera * 2);
        QCOMPARE(corridas, 0);
    }

    void destruirloTambienLaImpide()
    {
        // Declared outside the inner block so that a late run would still have a live counter to
        // change.
        int corridas = 0;
        {
            Debounceador debounceador;
            debounceador.ejecutar([&] { ++corridas; });
        }
        _reloj.avanzar(Debounceador::espera * 2);
        QCOMPARE(corridas, 0);
    }

    void laAccionPuedeVolverAProgramar()
    {
        Debounceador debounceador;
        int corridas = 0;
        // The named std::function lets the action program itself again. Run 1 makes corridas 1 and
        // reprograms; run 2 makes it 2 and stops.
        std::function<void()> accion = [&] {
            if (++corridas < 2)
                debounceador.ejecutar(accion);
        };
        debounceador.ejecutar(accion);
        _reloj.avanzar(Debounceador::espera);
        QCOMPARE(corridas, 1);
        QVERIFY(debounceador.pendiente());
        _reloj.avanzar(Debounceador::espera);
        QCOMPARE(corridas, 2);
        QVERIFY(!debounceador.pendiente());
    }

    // Without the test's clock the system's timer ends the pause.
    void sinRelojDePruebaCorreConElTemporizador()
    {
        establecerRelojPausasParaPruebas(nullptr);
        Debounceador debounceador;
        int corridas = 0;
        debounceador.ejecutar([&] { ++corridas; });
        QVERIFY(debounceador.pendiente());
        QTRY_COMPARE_WITH_TIMEOUT(corridas, 1, 10000);
        QVERIFY(!debounceador.pendiente());
    }

private:
    RelojPausas _reloj;
};

TOVARAL_PRUEBA(TstDebounceador)
#include "tst_debounceador.moc"
