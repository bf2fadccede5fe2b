// A scrolling column of cards with the shared pager under them, 20 cards a page. Moving to another
// page asks the owner to redraw and scrolls back to the top. It is the scroll area itself, so a
// page hides or shows it as one piece.
#pragma once

#include "core/widgets/lote_visible.h"
#include "core/widgets/tarjetas_enlazadas.h"

#include <QList>
#include <QScrollArea>

#include <functional>
#include <type_traits>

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
    // The page of `lista` under the pager, its cards built by `hacer(item)`: for lists that
    // change only on a reload or with the pager. The cards on screen, in order.
    template <typename T, typename Hacer> auto mostrarPagina(const QList<T> &lista, Hacer hacer)
    {
        using Tarjeta = std::remove_pointer_t<std::invoke_result_t<Hacer &, const T &>>;
        const PaginaVisible<T> pagina = _lote.paginar(lista);
        QList<Tarjeta *> tarjetas;
        QList<QWidget *> widgets;
        tarjetas.reserve(pagina.items.size());
        for (const T &item : pagina.items) {
            Tarjeta *tarjeta = hacer(item);
            tarjetas.append(tarjeta);
            widgets.append(tarjeta);
        }
        mostrar(widgets, pagina, lista.size());
        return tarjetas;
    }
    // The page's items on the cards of `tarjetas`, the cards of the previous drawing bound
    // again: for lists that change as the user types. Always use the same `tarjetas` here.
    template <typename T>
    void mostrarPagina(TarjetasEnlazadas<T> &tarjetas, const PaginaVisible<T> &pagina,
                       qsizetype total)
    {
        tarjetas.enlazar(_lista, pagina.items);
        _actualizarPaginacion(pagina.desde, pagina.hasta, int(total), pagina.hayAnterior,
                              pagina.haySiguiente);
    }
    template <typename T> void mostrarPagina(TarjetasEnlazadas<T> &tarjetas, const QList<T> &lista)
    {
        mostrarPagina(tarjetas, _lote.paginar(lista), lista.size());
    }
    // No cards and a hidden pager.
    void vaciar();
    // A piece above the cards that scrolls with them (a filter panel, a count), in the order
    // given; it shows whatever the page holds.
    void agregarEncabezado(QWidget *pieza);
    ControlPaginacion *paginacion() const { return _paginacion; }

private:
    void _mostrar(const QList<QWidget *> &tarjetas, int desde, int hasta, int total,
                  bool hayAnterior, bool haySiguiente);
    void _mover(bool adelante);
    void _actualizarPaginacion(int desde, int hasta, int total, bool hayAnterior,
                               bool haySiguiente);

    std::function<void()> _redibujar;
    LoteVisible _lote;
    QVBoxLayout *_encabezados;
    QVBoxLayout *_lista;
    ControlPaginacion *_paginacion;
};

} // namespace tvx
