// The section list of wide windows, down the shell's left side.
#pragma once

#include "main/boton_nav.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace tvx::shell {

class NavRail : public QWidget
{
    Q_OBJECT
public:
    explicit NavRail(QWidget *padre = nullptr);

    static constexpr int kAnchoCompacto = 88;
    static constexpr int kAnchoExtendido = 232;

    void establecer(const QList<NavItem> &items, int seleccionado, bool extendido);
    bool extendido() const { return _extendido; }
    QList<BotonNav *> botones() const { return _botones; }

signals:
    // The position of the chosen destination in the visible list.
    void seleccionado(int indice);

private:
    QVBoxLayout *_lista = nullptr;
    QList<BotonNav *> _botones;
    bool _extendido = false;
};

} // namespace tvx::shell
