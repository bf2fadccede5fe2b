#include "core/utils/en_segundo_plano.h"
#include "core/plataforma/prioridad_hilo.h"
#include "core/utils/liberar_aparte.h"

#include <QCoreApplication>
#include <QFuture>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace tvx {

QThreadPool &poolDeTrabajo()
{
    // Never destroyed among the static destructors: the application waits for its tasks when it
    // ends, as it does for the global pool.
    static QThreadPool *pool = [] {
        auto *nuevo = new QThreadPool;
        nuevo->setObjectName(QStringLiteral("tvx-trabajo"));
        nuevo->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        if (QCoreApplication::instance())
            qAddPostRoutine([] { poolDeTrabajo().waitForDone(); });
        return nuevo;
    }();
    return *pool;
}

QThreadPool &poolDeLectores()
{
    // With a reader on every spare core the UI thread, which takes the answer's bytes and shows
    // the lots meanwhile, lost its core for whole time slices.
    static QThreadPool *pool = [] {
        auto *nuevo = new QThreadPool;
        nuevo->setObjectName(QStringLiteral("tvx-lectores"));
        nuevo->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        if (QCoreApplication::instance())
            qAddPostRoutine([] { poolDeLectores().waitForDone(); });
        return nuevo;
    }();
    return *pool;
}

QThreadPool &colaGuardados()
{
    // Never destroyed, like the cache's box; the cache waits for it when it closes.
    static QThreadPool *cola = [] {
        auto *nuevo = new QThreadPool;
        nuevo->setObjectName(QStringLiteral("tvx-guardados"));
        nuevo->setMaxThreadCount(1);
        return nuevo;
    }();
    return *cola;
}

QThreadPool &poolRecortes()
{
    // On a pool thread below the UI (bajarPrioridadDelHilo), a trim holding the allocator's locks
    // was kept off the processor by the X server and the lists being decoded: a section opened
    // with a 160 ms pause.
    static QThreadPool *pool = [] {
        auto *nuevo = new QThreadPool;
        nuevo->setObjectName(QStringLiteral("tvx-recortes"));
        nuevo->setMaxThreadCount(1);
        if (QCoreApplication::instance())
            qAddPostRoutine([] { poolRecortes().waitForDone(); });
        return nuevo;
    }();
    return *pool;
}

void arrancarEnPool(QThreadPool &pool, std::function<void()> tarea)
{
    pool.start([tarea = std::move(tarea)] {
        bajarPrioridadDelHilo();
        tarea();
    });
}

void limitarPoolGlobalAlPintado()
{
    // Qt's raster painting hands every fill taller than ~96 rows (a card's rounded background,
    // a scroll bar) to the global pool in parts, waking a thread per part, and waits for them.
    // The theme's fills are small: the wake-ups cost more than the fill (a keystroke on the
    // counter painted in 10 ms instead of 7). One helper, kept alive between keystrokes, is
    // woken once per fill.
    if (QThreadPool *global = QThreadPool::globalInstance()) {
        global->setMaxThreadCount(1);
        global->setExpiryTimeout(-1);
    }
}

bool enHiloDePool()
{
    const QThread *hilo = QThread::currentThread();
    // Qt's global pool is gone at exit, when the cache's last writes are awaited.
    const QThreadPool *global = QThreadPool::globalInstance();
    return poolDeTrabajo().contains(hilo) || poolDeLectores().contains(hilo) ||
           colaGuardados().contains(hilo) || poolRecortes().contains(hilo) ||
           (global && global->contains(hilo));
}

namespace {

struct Reparto
{
    explicit Reparto(qsizetype partes, const std::function<void(qsizetype)> &trabajo)
        : partes(partes), trabajo(trabajo)
    {}

    void tomarPartes()
    {
        for (qsizetype i = siguiente.fetch_add(1); i < partes; i = siguiente.fetch_add(1)) {
            if (fallo.load(std::memory_order_relaxed))
                return;
            try {
                trabajo(i);
            } catch (...) {
                const QMutexLocker bloqueo(&mutex);
                if (!error)
                    error = std::current_exception();
                fallo = true;
            }
        }
    }

    const qsizetype partes;
    const std::function<void(qsizetype)> &trabajo;
    std::atomic<qsizetype> siguiente = 0;
    std::atomic_bool fallo = false;
    QMutex mutex;
    QWaitCondition terminaron;
    int ayudando = 0;
    std::exception_ptr error;
};

} // namespace

void repartir(qsizetype partes, const std::function<void(qsizetype)> &trabajo)
{
    if (partes <= 0)
        return;
    auto reparto = std::make_shared<Reparto>(partes, trabajo);
    QThreadPool &pool = poolDeTrabajo();
    const qsizetype ayudantes = std::min<qsizetype>(partes - 1, pool.maxThreadCount());
    for (qsizetype i = 0; i < ayudantes; ++i) {
        {
            const QMutexLocker bloqueo(&reparto->mutex);
            ++reparto->ayudando;
        }
        // tryStart hands the task to a thread that is idle now, or does nothing: a helper is
        // never left waiting in the queue, so the wait below is only for parts being worked on.
        const bool empezo = pool.tryStart([reparto] {
            bajarPrioridadDelHilo();
            reparto->tomarPartes();
            const QMutexLocker bloqueo(&reparto->mutex);
            if (--reparto->ayudando == 0)
                reparto->terminaron.wakeAll();
        });
        if (!empezo) {
            const QMutexLocker bloqueo(&reparto->mutex);
            --reparto->ayudando;
            break;
        }
    }
    reparto->tomarPartes();
    QMutexLocker bloqueo(&reparto->mutex);
    while (reparto->ayudando > 0)
        reparto->terminaron.wait(&reparto->mutex);
    if (reparto->error)
        std::rethrow_exception(reparto->error);
}

QCoro::Task<void> detalle::ejecutarEnPool(QThreadPool &pool, std::function<void()> trabajo)
{
    // Its own statement: GCC 12 destroys the temporaries of a co_await expression twice.
    QFuture<void> futuro = QtConcurrent::run(&pool, [trabajo = std::move(trabajo)] {
        bajarPrioridadDelHilo();
        trabajo();
    });
    co_await futuro;
}

void detalle::liberarAparte(std::shared_ptr<void> valor)
{
    // The pool's copy is the last one: the value ends there once the task has run.
    arrancarEnPool(poolDeTrabajo(), [valor = std::move(valor)]() mutable { valor.reset(); });
}

} // namespace tvx
