#pragma once

#include "core/widgets/desplazable_al_contenido.h"

class QVBoxLayout;

namespace tvx {

// The scrolling body of a dialog, between its title and its buttons. It asks for the whole
// height of its content, so the dialog grows with it until the screen stops it; past that the
// body scrolls and the buttons stay in view.
class CuerpoDialogo : public DesplazableAlContenido
{
    Q_OBJECT

public:
    explicit CuerpoDialogo(QWidget *parent = nullptr);

    QVBoxLayout *columna() const { return _columna; }

private:
    QVBoxLayout *_columna;
};

// Scrolls every scroll area around `widget` so it shows, once the layout has placed it: a
// message that appears below the fold must not go unseen.
void llevarALaVista(QWidget *widget);

} // namespace tvx
