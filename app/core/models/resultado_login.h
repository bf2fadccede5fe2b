// The outcome of a sign-in step: signed in, a company to choose, or a second factor to give.
#pragma once

#include "core/models/usuario_actual.h"
#include "core/utils/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvx {

struct EmpresaOpcion
{
    QString idEmpresa;
    QString nombre;

    static EmpresaOpcion fromJson(const Json &json);
};

struct ResultadoLogin
{
    bool exito = false;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<UsuarioActual> usuario;
    QList<EmpresaOpcion> opciones;
    bool requiere2FA = false;
    std::optional<QString> challengeToken;
    std::optional<QString> metodo2FA;

    // Any of the three shapes; a company choice wins over a second factor.
    static ResultadoLogin fromJson(const Json &json);
    // Only the signed-in shape: tokens and "usuario".
    static ResultadoLogin sesionIniciadaDesdeJson(const Json &json);
};

} // namespace tvx
