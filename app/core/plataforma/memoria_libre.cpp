#include "core/plataforma/memoria_libre.h"

#include "core/utils/en_segundo_plano.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tvx {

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
