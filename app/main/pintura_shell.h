// What the shell's pieces share when they draw: an icon alone in a label.
#pragma once

#include "core/widgets/iconos.h"

#include <QColor>
#include <QLabel>

namespace tvx::shell {

inline QLabel *imagenIcono(Icono cual, int tamano, const QColor &color, QWidget *padre)
{
    auto *imagen = new QLabel(padre);
    imagen->setPixmap(pixmapIcono(cual, tamano, color, padre ? padre->devicePixelRatioF() : 1.0));
    imagen->setFixedSize(tamano, tamano);
    return imagen;
}

} // namespace tvx::shell
