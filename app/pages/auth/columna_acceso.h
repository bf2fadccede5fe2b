#pragma once

class QVBoxLayout;
class QWidget;

namespace tvx {

// The sign-in pages' look: one column at most 440 wide, centred, scrolling when the window is
// short. Returns the column's layout (its widget is the layout's parent widget), already opened
// with a stretch: the caller closes it with another so the content stays vertically centred.
QVBoxLayout *armarColumnaAcceso(QWidget *pagina);

} // namespace tvx
