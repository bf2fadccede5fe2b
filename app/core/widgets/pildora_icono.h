#pragma once

#include "core/widgets/iconos.h"

#include <QFrame>
#include <QPixmap>
#include <QStaticText>
#include <QString>

namespace tvx {

// An icon and a one-line text in a pill, drawn by the pill itself: cards bind their pills again
// at every keystroke, and a label would measure and lay its text out anew for each layout pass
// and each repaint. With a maximum width the text is cut with an ellipsis (the whole of it then
// shows as the tooltip).
class PildoraIcono : public QFrame
{
    Q_OBJECT
public:
    struct Medidas
    {
        int izquierda;
        int derecha;
        int vertical;
        int icono;
        int espacio;
        int anchoMaximo = 0; // 0: as wide as its text
    };

    PildoraIcono(Icono cual, const Medidas &medidas, const QFont &fuenteTexto,
                 const QString &texto, QWidget *padre = nullptr);

    void establecerTexto(const QString &texto);
    // The text as shown (cut to the pill when it has a maximum).
    QString texto() const { return _visible; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    void _medir(const QString &texto);

    QFont _letra() const;

    Medidas _medidas;
    // Kept apart from the widget's own font, which the style sheet resets on the pill.
    QFont _fuenteTexto;
    QPixmap _icono;
    QString _completo;
    QString _visible;
    QStaticText _texto;
    int _anchoTexto = 0;
    int _altoTexto = 0;
};

} // namespace tvx
