#pragma once

#include <QSettings>
#include <QString>

#include <stdexcept>

namespace tvx {

// The per-user preferences store (never holds a secret).
QSettings &preferencias();

// A write of the preferences that did not reach the disk.
class ErrorPreferencias : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes what was set to the disk now. Throws ErrorPreferencias when that fails; the store is
// then read again from the disk, so it holds only what was really kept and the next write is
// judged on its own.
void guardarPreferencias();

// Tests: keeps the preferences in an INI file at the given path, away from the user's own.
void usarPreferenciasEnArchivo(const QString &rutaArchivo);

} // namespace tvx
