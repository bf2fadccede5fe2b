/*
 * Walks the app folder recursively and loads each matching file as UTF-8 text.
 */
#include "fuentes_app.h"

#include <QDirIterator>
#include <QFile>

namespace tvx::test {

QList<FuenteApp> fuentesDeLaApp()
{
    const QString raiz = qEnvironmentVariable("TOVARAL_TEST_SOURCE_DIR") + QStringLiteral("/app");
    QList<FuenteApp> fuentes;
    QDirIterator it(raiz, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString ruta = it.next();
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly)) {
            qWarning("no se pudo leer %s", qPrintable(ruta));
            // Drops what was read so far, so a partial list is never returned.
            return {};
        }
        // The extra 1 skips the slash: "/src/app/core/a.h" under "/src/app" becomes "core/a.h".
        fuentes.append({ruta.mid(raiz.size() + 1), QString::fromUtf8(archivo.readAll())});
    }
    return fuentes;
}

} // namespace tvx::test
