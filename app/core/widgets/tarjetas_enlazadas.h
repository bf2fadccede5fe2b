// The cards of one page of a list, kept from one drawing to the next: a keystroke or the pager
// binds the cards already on screen to the new items instead of building new widgets. The owner
// makes an empty card for a place on the page (`crear`, once per place) and fills it for an item
// (`enlazar`); a card's buttons act on `item(lugar)`, which is whatever the card shows now.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLayout;

namespace tvx {

class ReservaTarjetas
{
public:
    // `lugar` is the card's place on the page, from 0; the card is added to the layout after.
    using Crear = std::function<QWidget *(int lugar)>;

    explicit ReservaTarjetas(Crear crear);
    virtual ~ReservaTarjetas();

    // The first `n` cards of `layout` shown (built when missing) and the rest hidden. Cards
    // built here are filled through alConstruirDespues(); returns how many were there before,
    // which the caller fills itself.
    int preparar(QLayout *layout, int n);
    // The cards showing an item, in order. Cards still owed are built first.
    QList<QWidget *> enUso() const;
    // The same without building those still owed: what is on screen now.
    QList<QWidget *> hechas() const;
    // With a budget, missing cards are built until it runs out (one at least) and the rest on
    // the next turns, shown as they come: costly cards never hold the window for long.
    void establecerPresupuesto(std::chrono::milliseconds presupuesto)
    {
        _presupuesto = presupuesto;
    }

protected:
    QWidget *tarjeta(int lugar) const { return _tarjetas.at(lugar); }
    int construidas() const { return int(_tarjetas.size()); }
    // A card just built at `lugar`, before it is shown.
    virtual void alConstruirDespues(int lugar) { Q_UNUSED(lugar) }
    // Fills the first `cuantas` cards, `enlazarLugar(lugar)` each, and lays the page out once.
    void enlazarEnBloque(int cuantas, const std::function<void(int lugar)> &enlazarLugar);

private:
    // Builds cards owed to the page until the budget runs out, each filled and shown as it
    // comes; true when some are still owed.
    bool _construir(bool conPresupuesto);
    void _programar();
    void _continuar(bool conPresupuesto);

    Crear _crear;
    QList<QPointer<QWidget>> _tarjetas;
    int _enUso = 0;
    QPointer<QLayout> _layout;
    std::optional<std::chrono::milliseconds> _presupuesto;
    // Whoever schedules the next batch holds a weak copy: a reserve gone cancels it.
    std::shared_ptr<int> _vida = std::make_shared<int>(0);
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
        _items = items;
        const int previas = preparar(layout, int(items.size()));
        enlazarEnBloque(std::min(int(items.size()), previas),
                        [this](int lugar) { _enlazar(tarjeta(lugar), _items.at(lugar)); });
    }
    // What the card at `lugar` shows.
    const T &item(int lugar) const { return _items.at(lugar); }
    const QList<T> &items() const { return _items; }

protected:
    void alConstruirDespues(int lugar) override
    {
        if (lugar < _items.size())
            _enlazar(tarjeta(lugar), _items.at(lugar));
    }

private:
    Enlazar _enlazar;
    QList<T> _items;
};

} // namespace tvx
