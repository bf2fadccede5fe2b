/*
 * Merges top-level keys only: a nested object in the changes replaces the whole value that the
 * base had there.
 */
#include "json_prueba.h"

namespace tvx::test {

Json conCambios(Json base, const QByteArray &cambios)
{
    const Json parche = parsearJson(cambios);
    for (auto it = parche.begin(); it != parche.end(); ++it) {
        if (it.value() == Json("<sin>"))
            base.erase(it.key());
        else
            base[it.key()] = it.value();
    }
    return base;
}

} // namespace tvx::test
