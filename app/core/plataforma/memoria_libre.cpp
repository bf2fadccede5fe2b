#include "core/plataforma/memoria_libre.h"

#include "core/utils/en_segundo_plano.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVARAL_ASIGNADOR_AJENO 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOVARAL_ASIGNADOR_AJENO 1
#endif
#endif

namespace tvx {

namespace {

#if defined(__GLIBC__) && !defined(TOVARAL_ASIGNADOR_AJENO)
std::atomic_bool recortando = false;
std::atomic_bool pedidoMientras = false;

// The C library raises its threshold for giving a block its own mapping each time such a block is
// freed, up to 32 MiB, so that after one large load every later buffer of a catalog's size (a
// page's list as it grows, a slice of products on its way to the page) comes from the heap and
// stays resident once freed, wedged between small texts that are kept. A fixed threshold gives
// those back as soon as they are freed, also a catalog's run texts kept for its cache (a few
// hundred KB each, about as much as the answer in all): trims wait until a reading is over, and
// meanwhile they would pile up. Below it the heap serves, without a fresh mapping for each.
[[maybe_unused]] const bool umbralFijo = [] {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return true;
}();
#endif

} // namespace

void devolverMemoriaLibre()
{
#if defined(__GLIBC__) && !defined(TOVARAL_ASIGNADOR_AJENO)
    // One trim at a time: a second one walks the same heap for nothing. A request that comes
    // while one runs makes it go round once more, for what was freed since it started.
    pedidoMientras = true;
    while (pedidoMientras && !recortando.exchange(true)) {
        pedidoMientras = false;
        malloc_trim(0);
        recortando = false;
    }
#endif
    // Under a sanitizer the C library's allocator is not the one in use: its heap was never set
    // up, and trimming it from two threads at once sets it up twice and crashes.
}

namespace {
std::atomic_int recortesIniciados = 0;
std::atomic_int retenciones = 0; // SinRecortesMientras alive
std::atomic_bool pedidoRetenido = false;
} // namespace

int recortesAparteIniciados()
{
    return recortesIniciados;
}

void devolverMemoriaLibreAparte()
{
    // A trim holds the allocator's locks, each arena in turn, and the interface thread allocates
    // on every turn: on a busy PC a trim in the middle of a load or a click held the window for
    // over 100 ms. It waits until no request came for a while: loads and clicks in a row come
    // first, and the memory goes back once things calm down.
    constexpr int kCalmaAntesDeRecortar = 300; // ms
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        poolRecortes().start([] { devolverMemoriaLibre(); });
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            static QPointer<QTimer> espera;
            if (!espera) {
                espera = new QTimer(QCoreApplication::instance());
                espera->setSingleShot(true);
                espera->setInterval(kCalmaAntesDeRecortar);
                QObject::connect(espera, &QTimer::timeout, [] {
                    if (retenciones > 0) {
                        pedidoRetenido = true;
                        return;
                    }
                    ++recortesIniciados;
                    poolRecortes().start([] { devolverMemoriaLibre(); });
                });
            }
            espera->start();
        },
        Qt::QueuedConnection);
}

bool SinRecortesMientras::recorteRetenido()
{
    return pedidoRetenido;
}

SinRecortesMientras::SinRecortesMientras()
{
    ++retenciones;
}

SinRecortesMientras::~SinRecortesMientras()
{
    // The last one gone: a trim asked for meanwhile waits for its calm moment from now.
    if (--retenciones == 0 && pedidoRetenido.exchange(false))
        devolverMemoriaLibreAparte();
}

LiberarAlSalir::~LiberarAlSalir()
{
    // Below this the allocator's own reuse is enough.
    constexpr qsizetype umbral = 1024 * 1024;
    const bool grande = _datos.size() >= umbral;
    _datos = QByteArray();
    // Apart: the list it was read into is already waiting to be shown.
    if (grande)
        devolverMemoriaLibreAparte();
}

} // namespace tvx
