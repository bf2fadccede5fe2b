#pragma once

#include <QString>
#include <QStringList>

namespace tvx {

// The help of one shell section: what it is for and how it is used. Its title, icon and roles
// are the section's own.
struct ContenidoAyuda
{
    QString descripcion;
    QStringList pasos; // shown numbered from 1
};

} // namespace tvx
