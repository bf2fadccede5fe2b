// Background work on few threads: split work run from pool tasks that fill the pool ends, with
// every part run once, and a part's failure reaches the caller; the pools' tasks run below the
// calling thread's priority.
#include "core/utils/en_segundo_plano.h"
#include "esperar_tarea.h"
#include "registro_pruebas.h"

#include <QScopeGuard>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <stdexcept>
#include <vector>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace tvx;
using namespace tvx::test;

namespace {

// The calling thread's nice value (higher runs later); 0 where there is none to read.
int prioridadDelHilo()
{
#if defined(Q_OS_LINUX)
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
#else
    return 0;
#endif
}

} // namespace

class TstEnSegundoPlano : public QObject
{
    Q_OBJECT
private slots:
    void trabajoAnidadoConPocosHilos_data()
    {
        QTest::addColumn<int>("hilos");
        QTest::newRow("un hilo") << 1;
        QTest::newRow("dos hilos") << 2;
        QTest::newRow("cuatro hilos") << 4;
    }
    // More tasks than threads, each splitting its work in parts that split again: with a task
    // waiting for queued work this never ends on a small pool.
    void trabajoAnidadoConPocosHilos()
    {
        QFETCH(int, hilos);
        QThreadPool &pool = poolDeTrabajo();
        const int antes = pool.maxThreadCount();
        pool.setMaxThreadCount(hilos);
        QThreadPool::globalInstance()->setMaxThreadCount(hilos);
        const auto restaurar = qScopeGuard([&] {
            pool.setMaxThreadCount(antes);
            QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        });

        constexpr int tareas = 6, partes = 40, subpartes = 25;
        std::atomic<int> corridas = 0;
        auto una = [&corridas] {
            repartir(partes, [&corridas](qsizetype) {
                repartir(subpartes, [&corridas](qsizetype) { ++corridas; });
            });
            return 1;
        };
        std::vector<QCoro::Task<int>> lanzadas;
        for (int i = 0; i < tareas; ++i)
            lanzadas.push_back(enSegundoPlano(una));
        int terminadas = 0;
        for (QCoro::Task<int> &tarea : lanzadas)
            terminadas += esperar(std::move(tarea));
        QCOMPARE(terminadas, tareas);
        QCOMPARE(corridas.load(), tareas * partes * subpartes);
    }

    // A window waiting for a core behind lists decoded in the background froze a two-core PC for
    // 50 ms: every pool's tasks give way to the thread that started them.
    void lasTareasCedenAlHiloQueLasArranca()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("the thread's priority is read here on Linux only");
#endif
        const int propia = prioridadDelHilo();
        if (propia >= 19)
            QSKIP("the test runs at the lowest priority already");
        QVERIFY(esperar(enSegundoPlano([] { return prioridadDelHilo(); })) > propia);

        std::atomic<int> enCola = propia;
        std::atomic_bool corrio = false;
        arrancarEnPool(colaGuardados(), [&] {
            enCola = prioridadDelHilo();
            corrio = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(corrio.load(), 60000);
        QVERIFY(enCola.load() > propia);
        QCOMPARE(prioridadDelHilo(), propia);
    }

    // The first failure comes back once every part that started has ended; the other parts of
    // the failed work may be skipped, none runs twice.
    void unaParteQueFallaLlegaAlQueEspera()
    {
        constexpr int partes = 200;
        std::vector<std::atomic<int>> veces(partes);
        auto trabajo = [&veces](qsizetype i) {
            ++veces[i];
            if (i == 50)
                throw std::runtime_error("parte 50");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, repartir(partes, trabajo));
        QCOMPARE(veces[50].load(), 1);
        for (const std::atomic<int> &v : veces)
            QVERIFY(v.load() <= 1);

        std::atomic<int> nada = 0;
        repartir(0, [&nada](qsizetype) { ++nada; });
        QCOMPARE(nada.load(), 0);
    }
};

TOVARAL_PRUEBA_SIN_GUI(TstEnSegundoPlano)
#include "tst_en_segundo_plano.moc"
