#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

#include <optional>

namespace tvx {

// The company header of tickets, quotes and delivery receipts, as the server supplies it.
struct EmpresaTicketInfo
{
    QString nombre;
    std::optional<QString> razonSocial;
    std::optional<QString> rfc;
    std::optional<QString> telefono;
    std::optional<QString> direccion;
    std::optional<QString> ciudad;
    std::optional<QString> estado;
    std::optional<QString> codigoPostal;

    // Never fails on a missing key; every present value is read in its text form. Throws
    // ErrorDecodificacion when the answer is not an object.
    static EmpresaTicketInfo fromJson(const Json &json);

    // "Av. Juárez 10, Puebla, Puebla, CP 72000"; blank items are left out.
    QString direccionCompleta() const;
};

} // namespace tvx
