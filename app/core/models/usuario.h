#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

namespace tvx {

// A user of the company. Unlike most models it takes the JSON types strictly: the texts must be
// JSON strings and the flags JSON booleans when present.
struct Usuario
{
    QString idUsuario;
    QString nombre;
    QString email;
    QString rol; // the server's name of the role (see rolDesdeServidor)
    bool activo = true;
    bool tienePassword = true;      // may sign in by e-mail and password
    bool tienePin = false;          // may sign in by PIN on a paired device
    bool correoProvisional = false; // no real e-mail: signs in by PIN only

    static Usuario fromJson(const Json &json);
};

} // namespace tvx
