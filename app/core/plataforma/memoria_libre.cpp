#include "core/plataforma/memoria_libre.h"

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
    if (grande)
        devolverMemoriaLibre();
}

} // namespace tvx
