// A scrolling column of cards with the shared pager under them, 20 cards a page. Moving to another
// page asks the owner to redraw and scrolls back to the top. It is the scroll area itself, so a
// page hides or shows it as one piece.
#pragma once

#include "core/widgets/lote_visible.h"

#include <QList>
#include <QScrollArea>

#include <functional>

class QVBoxLayout;

namespace tvx {

class ControlPaginacion;

class ListaPaginada : public QScrollArea
{
    Q_OBJECT
public:
    // `redibujar` runs after the page moved; `espacio` is the gap between cards.
    explicit ListaPaginada(std::function<void()> redibujar, int espacio = 8,
                           QWidget *padre = nullptr);

    LoteVisible &lote() { return _lote; }
    // Replaces the cards on screen.
    template <typename T>
    void mostrar(const QList<QWidget *> &tarjetas, const PaginaVisible<T> &pagina, qsizetype total)
    {
        _mostrar(tarjetas, pagina.desde, pagina.hasta, int(total), pagina.hayAnterior,
                 pagina.haySiguiente);
    }
    // No cards and a hidden pager.
    void vaciar();
    ControlPaginacion *paginacion() const { return _paginacion; }

private:
    void _mostrar(const QList<QWidget *> &tarjetas, int desde, int hasta, int total,
                  bool hayAnterior, bool haySiguiente);
    void _mover(bool adelante);

    std::function<void()> _redibujar;
    LoteVisible _lote;
    QVBoxLayout *_lista;
    ControlPaginacion *_paginacion;
};

} // namespace tvx
