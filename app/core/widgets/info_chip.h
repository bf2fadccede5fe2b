#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// An icon and a text in a pill.
class InfoChip : public QFrame
{
    Q_OBJECT
public:
    InfoChip(Icono icono, const QString &texto, QWidget *padre = nullptr);
    QString texto() const;
    void establecerTexto(const QString &texto);

private:
    QLabel *_texto;
};

} // namespace tvx
