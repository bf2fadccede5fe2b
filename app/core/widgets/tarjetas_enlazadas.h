// The cards of one page of a list, kept from one drawing to the next: a keystroke or the pager
// binds the cards already on screen to the new items instead of building new widgets. The owner
// makes an empty card for a place on the page (`crear`, once per place) and fills it for an item
// (`enlazar`); a card's buttons act on `item(lugar)`, which is whatever the card shows now.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLayout;

namespace tvx {

class ReservaTarjetas
{
public:
    // `lugar` is the card's place on the page, from 0; the card is added to the layout after.
    using Crear = std::function<QWidget *(int lugar)>;

    explicit ReservaTarjetas(Crear crear);

    // The first `n` cards of `layout` shown (built when missing) and the rest hidden.
    void preparar(QLayout *layout, int n);
    // The cards showing an item, in order.
    QList<QWidget *> enUso() const;
    int cantidadEnUso() const { return _enUso; }

protected:
    QWidget *tarjeta(int lugar) const { return _tarjetas.at(lugar); }

private:
    Crear _crear;
    QList<QPointer<QWidget>> _tarjetas;
    int _enUso = 0;
};

template <typename T> class TarjetasEnlazadas : public ReservaTarjetas
{
public:
    using Enlazar = std::function<void(QWidget *tarjeta, const T &item)>;

    TarjetasEnlazadas(Crear crear, Enlazar enlazar)
        : ReservaTarjetas(std::move(crear)), _enlazar(std::move(enlazar))
    {}

    // Binds the first cards of `layout` to `items`, one each, and hides the others.
    void enlazar(QLayout *layout, const QList<T> &items)
    {
        preparar(layout, int(items.size()));
        _items = items;
        for (int i = 0; i < int(items.size()); ++i)
            _enlazar(tarjeta(i), _items.at(i));
    }
    // What the card at `lugar` shows.
    const T &item(int lugar) const { return _items.at(lugar); }
    const QList<T> &items() const { return _items; }

private:
    Enlazar _enlazar;
    QList<T> _items;
};

} // namespace tvx
