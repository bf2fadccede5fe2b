#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QPixmap>
#include <QStaticText>
#include <QString>

namespace tvx {

// An icon and a one-line text in a narrow pill, cut with an ellipsis (the whole text then shows
// as its tooltip). It draws its own text: cards bind their pills again at every keystroke, and a
// label would measure and lay the text out anew on each layout pass and each repaint.
class MiniTag : public QFrame
{
    Q_OBJECT
public:
    static constexpr int anchoMaximo = 230;
    // The text's room: the pill less its margins, icon and spacing.
    static constexpr int anchoDisponible = anchoMaximo - 8 - 10 - 14 - 6;

    MiniTag(Icono cual, const QString &texto, QWidget *padre = nullptr);

    void establecerTexto(const QString &texto);
    // The text as shown, cut to the pill.
    QString texto() const { return _visible; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void _cortar(const QString &texto);

    QPixmap _icono;
    QString _completo;
    QString _visible;
    QStaticText _texto;
    int _anchoTexto = 0;
};

} // namespace tvx
