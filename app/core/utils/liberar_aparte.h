// Large values freed on a worker instead of the interface thread.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace tvx {

namespace detalle {
void liberarAparte(std::shared_ptr<void> valor);
} // namespace detalle

// Frees `valor` on poolDeTrabajo(): a whole catalog's list took the interface thread ~20 ms to
// free, on the turn after the click that left its page. The value must be free of widgets and
// of anything else tied to the interface thread.
template <typename V> void liberarAparte(V &&valor)
{
    detalle::liberarAparte(std::make_shared<std::decay_t<V>>(std::forward<V>(valor)));
}

} // namespace tvx
