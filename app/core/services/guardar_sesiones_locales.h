#pragma once

#include "core/models/usuario_actual.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace tvx {

// After an e-mail, second-factor or PIN sign-in: makes the user's company zone the active one,
// then stores the sign-in, the active user and the active company.
QCoro::Task<> guardarSesionesLocales(QString refreshToken, QString token, UsuarioActual usuario);

} // namespace tvx
