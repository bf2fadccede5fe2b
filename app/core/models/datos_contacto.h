// The name and contact data that suppliers and customers share, as a form sends them: every
// optional text without a value goes to the server as null.
#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace tvx {

struct DatosContacto
{
    QString nombre;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado;
    std::optional<QString> codigoPostal;

    // Adds "nombre", then the six optional texts, in the server's order.
    void agregarA(Json &cuerpo) const;
};

} // namespace tvx
