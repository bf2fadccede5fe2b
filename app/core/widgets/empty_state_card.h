#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// Takes the place of an empty list: an icon on a tinted tile and a centred message.
class EmptyStateCard : public QFrame
{
    Q_OBJECT
public:
    EmptyStateCard(const QString &mensaje, Icono icono = Icono::bandejaVacia,
                   QWidget *padre = nullptr);

    QString mensaje() const;

private:
    QLabel *_mensaje;
};

} // namespace tvx
