// Requests of the company's users. What a valid password, PIN or role is, is the users screen's
// rule; the service sends what it is given.
#pragma once

#include "core/models/usuario.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// Only what changed is sent; with neither the body is an empty object.
struct CambiosUsuario
{
    std::optional<QString> rol = {};
    std::optional<bool> activo = {};
};

class UsuarioService
{
public:
    QCoro::Task<QList<Usuario>> obtenerUsuarios(QString idEmpresa);
    // email, password and pin are sent only when not none and not empty.
    QCoro::Task<Usuario> crearUsuario(std::optional<QString> email, QString idEmpresa,
                                      QString nombre, std::optional<QString> password,
                                      std::optional<QString> pin, QString rol);
    QCoro::Task<Usuario> actualizarUsuario(QString idUsuario, CambiosUsuario cambios);
    QCoro::Task<void> eliminarUsuario(QString idUsuario);
    QCoro::Task<void> resetearPassword(QString idUsuario, QString passwordNueva);
    QCoro::Task<void> establecerPin(QString idUsuario, QString pin);
    QCoro::Task<void> quitarPin(QString idUsuario);
};

} // namespace tvx
