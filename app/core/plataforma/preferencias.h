#pragma once

#include <QSettings>
#include <QString>

namespace tvx {

// The per-user preferences store (never holds a secret).
QSettings &preferencias();

// Tests: keeps the preferences in an INI file at the given path, away from the user's own.
void usarPreferenciasEnArchivo(const QString &rutaArchivo);

} // namespace tvx
