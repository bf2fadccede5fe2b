/*
 * Makes the folder and any missing file, then narrows the permissions, for a file found already
 * there too.
 */
#include "core/plataforma/archivo_privado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tvx {

bool prepararArchivoPrivado(const QString &ruta)
{
    const QFileInfo info(ruta);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile archivo(ruta);
    if (!archivo.exists()) {
        // NewOnly fails rather than truncate a file created since the check.
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return archivo.exists(); // someone else made it meanwhile
        archivo.close();
    }
    return archivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tvx
