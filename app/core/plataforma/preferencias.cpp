#include "core/plataforma/preferencias.h"

#include "core/plataforma/archivo_privado.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

std::unique_ptr<QSettings> &preferenciasGlobales()
{
    static std::unique_ptr<QSettings> ajustes;
    return ajustes;
}

} // namespace

QSettings &preferencias()
{
    auto &ajustes = preferenciasGlobales();
    if (!ajustes) {
        ajustes = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                              u"Tovaral"_s, u"Tovaral"_s);
        // A file outside Windows' registry holds the user's e-mail and company: only the user
        // may read it.
        if (!ajustes->fileName().startsWith(u"\\HKEY"_s))
            prepararArchivoPrivado(ajustes->fileName());
    }
    return *ajustes;
}

void usarPreferenciasEnArchivo(const QString &rutaArchivo)
{
    auto &ajustes = preferenciasGlobales();
    if (ajustes)
        ajustes->sync();
    prepararArchivoPrivado(rutaArchivo);
    ajustes = std::make_unique<QSettings>(rutaArchivo, QSettings::IniFormat);
}

} // namespace tvx
