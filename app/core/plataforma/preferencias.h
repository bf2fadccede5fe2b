#pragma once

#include <QSettings>
#include <QString>

#include <optional>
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

// One value written through at once, so a crash right after it keeps it.
void escribirPreferencia(const QString &clave, const QVariant &valor);
void quitarPreferencia(const QString &clave);
// Nothing when the key is not stored.
std::optional<QString> leerPreferencia(const QString &clave);
// A stored boolean, or its text ("true"/"false", "1"/"0", as older versions wrote it). Nothing
// when the key is missing or holds anything else.
std::optional<bool> leerBanderaPreferencia(const QString &clave);

// Tests: keeps the preferences in an INI file at the given path, away from the user's own.
void usarPreferenciasEnArchivo(const QString &rutaArchivo);

} // namespace tvx
