// A scrolling column of cards with the shared pager under them; moving to another page asks the
// owner to redraw and scrolls back to the top.
#pragma once

#include "core/widgets/lote_visible.h"

#include <QList>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;

class ListaPaginada : public QWidget
{
    Q_OBJECT
public:
    // `redibujar` runs after the page moved.
    explicit ListaPaginada(std::function<void()> redibujar, QWidget *padre = nullptr);

    LoteVisible &lote() { return _lote; }
    // Replaces the cards on screen.
    template <typename T> void mostrar(const QList<QWidget *> &tarjetas,
                                       const PaginaVisible<T> &pagina, qsizetype total)
    {
        _mostrar(tarjetas, pagina.desde, pagina.hasta, int(total), pagina.hayAnterior,
                 pagina.haySiguiente);
    }
    ControlPaginacion *paginacion() const { return _paginacion; }

private:
    void _mostrar(const QList<QWidget *> &tarjetas, int desde, int hasta, int total,
                  bool hayAnterior, bool haySiguiente);
    void _mover(bool adelante);

    std::function<void()> _redibujar;
    LoteVisible _lote;
    QScrollArea *_desplazable;
    QVBoxLayout *_lista;
    ControlPaginacion *_paginacion;
};

} // namespace tvx
