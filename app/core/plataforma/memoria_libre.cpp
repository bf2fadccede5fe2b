#include "core/plataforma/memoria_libre.h"

#include "core/utils/en_segundo_plano.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tvx {

namespace {

#if defined(__GLIBC__)
// The C library raises its threshold for giving a block its own mapping each time such a block is
// freed, up to 32 MiB, so that after one large load every later buffer of a catalog's size (a
// page's list as it grows, a slice of products on its way to the page) comes from the heap and
// stays resident once freed, wedged between small texts that are kept. A fixed threshold gives
// those back as soon as they are freed; below it (the answer's blocks and runs, reused many times
// while a catalog arrives) the heap still serves, without a fresh mapping for each.
[[maybe_unused]] const bool umbralFijo = [] {
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    return true;
}();
#endif

} // namespace

void devolverMemoriaLibre()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

LiberarAlSalir::~LiberarAlSalir()
{
    // Below this the allocator's own reuse is enough.
    constexpr qsizetype umbral = 1024 * 1024;
    const bool grande = _datos.size() >= umbral;
    _datos = QByteArray();
    // On a thread of its own: trimming a large heap takes a while, and the list it was read
    // into is already waiting to be shown.
    if (grande)
        poolDeTrabajo().start([] { devolverMemoriaLibre(); });
}

} // namespace tvx
