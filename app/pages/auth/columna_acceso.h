#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tvx {

// The sign-in pages' look: one column at most 440 wide, centred, scrolling when the window is
// short. Fill `columna()` (its widget is `widget()`), then call `terminar()`: it closes the column
// with a stretch, so the content stays vertically centred, and only then hands it to the scroll
// area, which sizes it once, filled.
class ColumnaAcceso
{
public:
    explicit ColumnaAcceso(QWidget *pagina);

    QVBoxLayout *columna() const { return _columna; }
    QWidget *widget() const;
    void terminar();

private:
    QScrollArea *_desplazable;
    QWidget *_lienzo;
    QVBoxLayout *_columna;
};

} // namespace tvx
