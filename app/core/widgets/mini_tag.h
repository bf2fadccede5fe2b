#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

// An icon and a one-line text in a narrow pill, cut with an ellipsis (the whole text then shows
// as its tooltip).
class MiniTag : public QFrame
{
    Q_OBJECT
public:
    static constexpr int anchoMaximo = 230;

    MiniTag(Icono cual, const QString &texto, QWidget *padre = nullptr);

    void establecerTexto(const QString &texto);

private:
    QLabel *_texto;
};

} // namespace tvx
