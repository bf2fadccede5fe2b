// The signed-in user as the server describes it.
#pragma once

#include "core/utils/json_fwd.h"

#include <QString>

namespace tvx {

struct UsuarioActual
{
    QString idUsuario;
    QString idEmpresa;
    QString nombre;
    QString email;
    QString rol;
    QString nombreEmpresa;
    QString zonaHoraria;
    bool requiereReAceptarLegal = false;
    bool esSuperAdmin = false;
    bool totpHabilitado = false;
    bool email2faHabilitado = false;
    bool emailVerificado = true;

    // Flags are true only for the JSON true, except emailVerificado, which older accounts lack
    // and which is false only for the JSON false.
    static UsuarioActual fromJson(const Json &json);
};

} // namespace tvx
