// The answer to a write that the server accepted (2xx). The write is done by then: an answer
// that does not decode is reported to the server and read as no record, never thrown, so no
// screen offers a retry that would record the sale, purchase or adjustment twice.
#pragma once

#include "core/utils/json.h"
#include "core/utils/reportar_excepcion.h"

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace tvx {

template <typename Lector>
auto leerRespuestaDeEscritura(const Json &respuesta, Lector &&lector)
    -> std::optional<std::decay_t<std::invoke_result_t<Lector, const Json &>>>
{
    try {
        return std::forward<Lector>(lector)(respuesta);
    } catch (const std::exception &) {
        reportarExcepcionActual();
        return std::nullopt;
    }
}

// The usual case: the answer is the record itself.
template <typename T> std::optional<T> leerRespuestaDeEscritura(const Json &respuesta)
{
    return leerRespuestaDeEscritura(respuesta,
                                    [](const Json &json) { return T::fromJson(comoObjeto(json)); });
}

} // namespace tvx
