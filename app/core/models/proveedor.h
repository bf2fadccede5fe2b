/*
 * Holds a supplier as plain values, with the contact fields optional so that absent stays distinct
 * from empty.
 */
#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace tvx {

// A supplier with contact data.
struct Proveedor
{
    QString idProveedor;
    QString nombre;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado;
    // Text, not a number, so a leading zero survives: "01000".
    std::optional<QString> codigoPostal;

    static Proveedor fromJson(const Json &json);
};

} // namespace tvx
