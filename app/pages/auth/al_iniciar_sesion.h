#pragma once

#include "core/models/usuario_actual.h"

#include <functional>

namespace tvx {

// What a sign-in page calls once the sign-in is stored: the gate routes on with the user.
using AlIniciarSesion = std::function<void(const UsuarioActual &)>;

} // namespace tvx
