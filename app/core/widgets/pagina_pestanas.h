// The frame of a section whose content lives in tabs: the section's icon and title over a
// `PestanasFrescas`. The page adds its tabs to `pestanas()`.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace tvx {

enum class Icono;
class PestanasFrescas;

class PaginaPestanas : public QWidget
{
    Q_OBJECT
public:
    PestanasFrescas *pestanas() const { return _pestanas; }

protected:
    PaginaPestanas(Icono simbolo, const QString &titulo, QWidget *padre = nullptr);

    // F5 anywhere in the page runs `recargar` (e.g. reload the list of the tab on screen).
    void recargarConF5(std::function<void()> recargar);

private:
    PestanasFrescas *_pestanas;
};

} // namespace tvx
