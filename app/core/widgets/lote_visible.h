#pragma once

#include <QList>

namespace tvx {

// The part of a list on screen. `desde` and `hasta` are 1-based and 0 for an empty list.
template <typename T> struct PaginaVisible
{
    int desde = 0;
    int hasta = 0;
    bool hayAnterior = false;
    bool haySiguiente = false;
    QList<T> items;
};

// The page index of one client-side list, 20 items a page. `avanzar` has no upper bound: the
// next `paginar` brings the index back onto the last page, so a list that shrinks under a later
// page shows its last page.
class LoteVisible
{
public:
    static constexpr int tamanoPagina = 20;

    template <typename T> PaginaVisible<T> paginar(const QList<T> &lista)
    {
        PaginaVisible<T> resultado;
        const qsizetype n = lista.size();
        if (n == 0)
            return resultado;
        _pagina = qBound(0, _pagina, static_cast<int>((n - 1) / tamanoPagina));
        const qsizetype inicio = qsizetype(_pagina) * tamanoPagina;
        const qsizetype fin = qMin(inicio + tamanoPagina, n);
        resultado.desde = static_cast<int>(inicio + 1);
        resultado.hasta = static_cast<int>(fin);
        resultado.hayAnterior = _pagina > 0;
        resultado.haySiguiente = fin < n;
        resultado.items = lista.mid(inicio, fin - inicio);
        return resultado;
    }

    void avanzar()
    {
        if (_pagina < maximo)
            ++_pagina;
    }
    void retroceder()
    {
        if (_pagina > 0)
            --_pagina;
    }
    void reiniciar() { _pagina = 0; }
    int pagina() const { return _pagina; }

private:
    // Only guards the integer; any real list is clamped far below it.
    static constexpr int maximo = 1 << 30;
    int _pagina = 0;
};

// The items of a page of positions into `items`: only the page's own items are copied.
template <typename T>
PaginaVisible<T> itemsDePagina(const PaginaVisible<qsizetype> &posiciones, const QList<T> &items)
{
    PaginaVisible<T> pagina{posiciones.desde, posiciones.hasta, posiciones.hayAnterior,
                            posiciones.haySiguiente, {}};
    pagina.items.reserve(posiciones.items.size());
    for (const qsizetype i : posiciones.items)
        pagina.items.append(items.at(i));
    return pagina;
}

} // namespace tvx
