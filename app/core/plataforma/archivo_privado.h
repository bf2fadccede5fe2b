// Files of the user's own data: readable and writable by that user only.
#pragma once

#include <QString>

namespace tvx {

// Creates the file when it is missing (with its folder) and takes it away from the group and
// others. Writers that replace the file keep these permissions; SQLite gives its journals the
// database's. False when the file could not be made or restricted.
bool prepararArchivoPrivado(const QString &ruta);

} // namespace tvx
