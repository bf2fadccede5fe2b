// A user's role inside the company. The server names roles with plain strings; they are read and
// written only through the two functions below.
#pragma once

#include <QString>
#include <QStringView>

namespace tvx {

enum class Rol {
    administrador,
    cajero,
    almacenista,
    otro, // a name this client does not know: it opens only what every role may open
};

// Exact names only: "Cajero" is not a cashier.
Rol rolDesdeServidor(QStringView nombre);
// Empty for `otro`, which has no name of its own.
QString nombreEnServidor(Rol rol);
// "Administrador", "Cajero", "Almacenista"; "Usuario" for any other role.
QString etiquetaRol(Rol rol);

} // namespace tvx
