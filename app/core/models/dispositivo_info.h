// Records of the paired-device resource.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

struct DispositivoInfo
{
    QString idDispositivo;
    QString nombre;
    QDateTime creadoEn;
    std::optional<QDateTime> ultimoUsoEn; // none: never used for a PIN sign-in
    std::optional<QDateTime> revocadoEn;  // none: still paired

    bool revocado() const { return revocadoEn.has_value(); }
    static DispositivoInfo fromJson(const Json &json);
};

// A user who may sign in with a PIN on a paired device.
struct UsuarioParaPin
{
    QString idUsuario;
    QString nombre;

    static UsuarioParaPin fromJson(const Json &json);
};

// The answer to a pairing; the only time the server hands out the device secret.
struct DatosEmparejamiento
{
    QString idDispositivo;
    QString nombre;
    QString secreto;

    static DatosEmparejamiento fromJson(const Json &json);
};

} // namespace tvx
