// Keeps a test away from the user's real stores and resets the client's process-wide state:
// preferences in an INI file under a temporary folder, secrets in memory, connection status
// online, default time-outs, no expired-sign-in action. Make one per test function.
#pragma once

#include "core/plataforma/almacen_secretos.h"

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace tvx::test {

class EntornoAislado
{
public:
    explicit EntornoAislado(const QUrl &urlBase = {});
    ~EntornoAislado();

    AlmacenSecretosEnMemoria &secretos() { return *_secretos; }
    QString rutaPreferencias() const;

private:
    QTemporaryDir _carpeta;
    AlmacenSecretosEnMemoria *_secretos;
};

} // namespace tvx::test
