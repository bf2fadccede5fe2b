// The section list of narrow windows: a panel over the shell, behind a dimmed backdrop.
#pragma once

#include "main/boton_nav.h"

#include <QList>
#include <QWidget>

class QFrame;
class QVBoxLayout;

namespace tvx::shell {

class NavDrawer : public QWidget
{
    Q_OBJECT
public:
    explicit NavDrawer(QWidget *shell);

    static constexpr int kAnchoPanel = 304;

    void establecer(const QList<NavItem> &items, int seleccionado);
    void abrir();
    void cerrar();
    // isHidden() reads the drawer's own hidden flag, so an open drawer still counts as open while
    // its parent window is not shown, when isVisible() would be false.
    bool abierto() const { return !isHidden(); }
    // The list comes back by value, so changing it leaves the drawer's own list alone, but its
    // pointers still lead to the same buttons.
    QList<BotonNav *> filas() const { return _filas; }

signals:
    void seleccionado(int indice);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void mousePressEvent(QMouseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    void _colocar();

    QFrame *_panel = nullptr;
    QVBoxLayout *_lista = nullptr;
    QList<BotonNav *> _filas;
};

} // namespace tvx::shell
