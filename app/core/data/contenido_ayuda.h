#pragma once

#include "core/widgets/iconos.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace tvx {

// The help of one shell section: what it is for, how it is used, and for whom.
struct ContenidoAyuda
{
    QString titulo; // the section's label in the shell
    Icono icono;    // the section's icon in the shell
    QString descripcion;
    QStringList pasos; // shown numbered from 1
    // "administrador", "cajero", "almacenista"; "superadmin" for the platform operator's
    // section; empty when meant for every role. Only informs the reader: the shell's role table
    // decides access.
    QStringList roles;
};

// Keyed by the shell's section number (0 to 21, without 18).
const QMap<int, ContenidoAyuda> &tablaAyuda();
// Null when the table has no entry for the number.
const ContenidoAyuda *ayudaDeSeccion(int seccion);

} // namespace tvx
