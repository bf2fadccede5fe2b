#include "core/widgets/tarjetas_enlazadas.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QTimer>

namespace tvx {

ReservaTarjetas::ReservaTarjetas(Crear crear) : _crear(std::move(crear)) {}

ReservaTarjetas::~ReservaTarjetas() = default;

int ReservaTarjetas::preparar(QLayout *layout, int n)
{
    // A card deleted with its container is built again.
    for (int i = 0; i < _tarjetas.size(); ++i)
        if (!_tarjetas.at(i)) {
            _tarjetas.resize(i);
            break;
        }
    _layout = layout;
    _enUso = n;
    const int previas = int(_tarjetas.size());
    for (int i = 0; i < previas; ++i)
        _tarjetas.at(i)->setVisible(i < n);
    // New cards are filled and shown inside the budget too: on a first page, binding and
    // showing them cost more than building them, and the turn must stay short.
    if (_construir(true))
        _programar();
    return previas;
}

void ReservaTarjetas::_programar()
{
    std::weak_ptr<int> vida = _vida;
    QTimer::singleShot(0, _layout.data(), [this, vida] {
        if (!vida.expired())
            _continuar(true);
    });
}

bool ReservaTarjetas::_construir(bool conPresupuesto)
{
    QElapsedTimer reloj;
    reloj.start();
    const qint64 limite =
        conPresupuesto && _presupuesto ? qint64(_presupuesto->count()) * 1000000 : -1;
    for (int hechas = 0; _layout && _tarjetas.size() < _enUso; ++hechas) {
        if (limite >= 0 && hechas > 0 && reloj.nsecsElapsed() >= limite)
            return true;
        const int lugar = int(_tarjetas.size());
        QWidget *nueva = _crear(lugar);
        _layout->addWidget(nueva);
        _tarjetas.append(nueva);
        // Filled and shown inside the budget: both cost as much as building it.
        alConstruirDespues(lugar);
        nueva->show();
    }
    return false;
}

void ReservaTarjetas::_continuar(bool conPresupuesto)
{
    if (_layout && _construir(conPresupuesto))
        _programar();
}

void ReservaTarjetas::enlazarEnBloque(int cuantas, const std::function<void(int)> &enlazarLugar)
{
    // A piece that a card shows makes Qt lay out there and then every visible ancestor with a
    // layout: the whole page of cards again for each badge or tag that comes back. The layout of
    // the widget holding the cards (theirs may be nested in it, as a column's is) waits until
    // all of them are filled; the cards that changed have asked for a layout, run once next.
    QWidget *contenedor = _layout ? _layout->parentWidget() : nullptr;
    QLayout *layout = contenedor ? contenedor->layout() : nullptr;
    const bool enPausa = layout && layout->isEnabled();
    if (enPausa)
        layout->setEnabled(false);
    for (int lugar = 0; lugar < cuantas; ++lugar)
        enlazarLugar(lugar);
    if (enPausa)
        layout->setEnabled(true);
}

QList<QWidget *> ReservaTarjetas::enUso() const
{
    if (_tarjetas.size() < _enUso)
        const_cast<ReservaTarjetas *>(this)->_continuar(false);
    return hechas();
}

QList<QWidget *> ReservaTarjetas::hechas() const
{
    QList<QWidget *> tarjetas;
    tarjetas.reserve(_enUso);
    for (int i = 0; i < std::min(_enUso, int(_tarjetas.size())); ++i)
        tarjetas.append(_tarjetas.at(i));
    return tarjetas;
}

} // namespace tvx
