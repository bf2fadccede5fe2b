// A stored sign-in for tests and renders that only need one to be there: Ana Torres
// (ana@example.com), administrator, with the tokens "acceso-1" and "refresco-1", user "u1" of
// company "e1" (Refacciones Sol) unless other ids are given. A test changes the fields it checks.
#pragma once

#include "core/network/auth_session.h"

#include <QString>

namespace tvx::test {

AuthSession::Datos sesionDePrueba(const QString &idUsuario = QStringLiteral("u1"),
                                  const QString &idEmpresa = QStringLiteral("e1"));

// Stores it and waits until the store has it.
void guardarSesionDePrueba(const AuthSession::Datos &datos = sesionDePrueba());

} // namespace tvx::test
