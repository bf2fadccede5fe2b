// The account security page's part of the demo server, read by the account's own routes.
#pragma once

#include "contexto_demo.h"

namespace tvx::demo {

// Sets "totp_habilitado" and "email_2fa_habilitado" of a user as /auth/me gives it.
void anotarDosPasos(ContextoDemo &ctx, const QString &idUsuario, Json &usuario);

} // namespace tvx::demo
