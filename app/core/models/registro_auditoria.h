#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

// One entry of the company's audit log: who did which sensitive action, and when.
struct RegistroAuditoria
{
    std::optional<QString> nombreActor;
    QString accion; // a dotted code, e.g. "usuario.rol_cambiado"
    std::optional<QString> detalle;
    QDateTime creadoEn; // UTC; an entry without a readable one does not decode

    // The Spanish name of the action; an unknown code is shown as it is.
    QString etiquetaAccion() const;

    static RegistroAuditoria fromJson(const Json &json);
};

} // namespace tvx
