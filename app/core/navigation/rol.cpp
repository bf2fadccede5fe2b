/*
 * Converts between roles and the server's names through one table searched in both directions, so
 * a single row makes a role both readable and writable. The labels shown to people come from a
 * separate switch.
 */
#include "core/navigation/rol.h"

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

struct NombreRol
{
    Rol rol;
    QStringView nombre;
};
constexpr NombreRol kNombres[] = {
    {Rol::administrador, u"administrador"},
    {Rol::cajero, u"cajero"},
    {Rol::almacenista, u"almacenista"},
};

} // namespace

Rol rolDesdeServidor(QStringView nombre)
{
    for (const NombreRol &n : kNombres)
        if (n.nombre == nombre)
            return n.rol;
    return Rol::otro;
}

QString nombreEnServidor(Rol rol)
{
    for (const NombreRol &n : kNombres)
        if (n.rol == rol)
            return n.nombre.toString();
    return {};
}

QString etiquetaRol(Rol rol)
{
    // Without a default case, a compiler that checks enum switches can point out a newly added
    // role.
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
