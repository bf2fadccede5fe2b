#include "core/plataforma/preferencias.h"

#include "core/plataforma/archivo_privado.h"

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace tvx {

namespace {

std::unique_ptr<QSettings> &preferenciasGlobales()
{
    static std::unique_ptr<QSettings> ajustes;
    return ajustes;
}

// How the store is opened: the user's own, or a test's file.
std::function<std::unique_ptr<QSettings>()> &fabrica()
{
    static std::function<std::unique_ptr<QSettings>()> crear = [] {
        auto ajustes = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   u"Tovaral"_s, u"Tovaral"_s);
        // A file outside Windows' registry holds the user's e-mail and company: only the user
        // may read it.
        if (!ajustes->fileName().startsWith(u"\\HKEY"_s))
            prepararArchivoPrivado(ajustes->fileName());
        return ajustes;
    };
    return crear;
}

} // namespace

QSettings &preferencias()
{
    auto &ajustes = preferenciasGlobales();
    if (!ajustes)
        ajustes = fabrica()();
    return *ajustes;
}

void guardarPreferencias()
{
    QSettings &ajustes = preferencias();
    ajustes.sync();
    if (ajustes.status() == QSettings::NoError)
        return;
    // The store keeps its first error for good: a fresh one judges the next write alone.
    preferenciasGlobales() = fabrica()();
    throw ErrorPreferencias("the preferences could not be written");
}

void escribirPreferencia(const QString &clave, const QVariant &valor)
{
    QSettings &ajustes = preferencias();
    ajustes.setValue(clave, valor);
    ajustes.sync();
}

void quitarPreferencia(const QString &clave)
{
    QSettings &ajustes = preferencias();
    ajustes.remove(clave);
    ajustes.sync();
}

std::optional<QString> leerPreferencia(const QString &clave)
{
    const QVariant valor = preferencias().value(clave);
    if (!valor.isValid())
        return std::nullopt;
    return valor.toString();
}

std::optional<bool> leerBanderaPreferencia(const QString &clave)
{
    const QVariant valor = preferencias().value(clave);
    if (!valor.isValid())
        return std::nullopt;
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool();
    // QVariant's own text reading takes any other word for true.
    const QString texto = valor.toString().trimmed().toLower();
    if (texto == u"true" || texto == u"1")
        return true;
    if (texto == u"false" || texto == u"0")
        return false;
    return std::nullopt;
}

void usarPreferenciasEnArchivo(const QString &rutaArchivo)
{
    auto &ajustes = preferenciasGlobales();
    if (ajustes)
        ajustes->sync();
    fabrica() = [rutaArchivo] {
        prepararArchivoPrivado(rutaArchivo);
        return std::make_unique<QSettings>(rutaArchivo, QSettings::IniFormat);
    };
    ajustes = fabrica()();
}

} // namespace tvx
