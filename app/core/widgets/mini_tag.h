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
    // The text's room: the pill less its margins, icon and spacing.
    static constexpr int anchoDisponible = anchoMaximo - 8 - 10 - 14 - 6;

    MiniTag(Icono cual, const QString &texto, QWidget *padre = nullptr);

    void establecerTexto(const QString &texto);

private:
    void _cortar(const QString &texto);

    QLabel *_texto;
    QString _completo;
};

} // namespace tvx
