#include "core/navigation/rol.h"

namespace tvx {

using namespace Qt::StringLiterals;

Rol rolDesdeServidor(QStringView nombre)
{
    if (nombre == u"administrador")
        return Rol::administrador;
    if (nombre == u"cajero")
        return Rol::cajero;
    if (nombre == u"almacenista")
        return Rol::almacenista;
    return Rol::otro;
}

QString nombreEnServidor(Rol rol)
{
    switch (rol) {
    case Rol::administrador:
        return u"administrador"_s;
    case Rol::cajero:
        return u"cajero"_s;
    case Rol::almacenista:
        return u"almacenista"_s;
    case Rol::otro:
        break;
    }
    return {};
}

QString etiquetaRol(Rol rol)
{
    switch (rol) {
    case Rol::administrador:
        return u"Administrador"_s;
    case Rol::cajero:
        return u"Cajero"_s;
    case Rol::almacenista:
        return u"Almacenista"_s;
    case Rol::otro:
        break;
    }
    return u"Usuario"_s;
}

} // namespace tvx
