// What the shell's pieces share when they draw: a colour as their style sheets write it, and an
// icon alone in a label.
#pragma once

#include "core/widgets/iconos.h"

#include <QColor>
#include <QLabel>
#include <QString>

namespace tvx::shell {

inline QString rgba(const QColor &color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

inline QLabel *imagenIcono(Icono cual, int tamano, const QColor &color, QWidget *padre)
{
    auto *imagen = new QLabel(padre);
    imagen->setPixmap(pixmapIcono(cual, tamano, color, padre ? padre->devicePixelRatioF() : 1.0));
    imagen->setFixedSize(tamano, tamano);
    return imagen;
}

} // namespace tvx::shell
