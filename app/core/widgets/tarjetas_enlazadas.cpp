#include "core/widgets/tarjetas_enlazadas.h"

#include <QLayout>

namespace tvx {

ReservaTarjetas::ReservaTarjetas(Crear crear) : _crear(std::move(crear)) {}

void ReservaTarjetas::preparar(QLayout *layout, int n)
{
    // A card deleted with its container is built again.
    for (int i = 0; i < _tarjetas.size(); ++i)
        if (!_tarjetas.at(i)) {
            _tarjetas.resize(i);
            break;
        }
    while (_tarjetas.size() < n) {
        QWidget *nueva = _crear(int(_tarjetas.size()));
        layout->addWidget(nueva);
        _tarjetas.append(nueva);
    }
    for (int i = 0; i < _tarjetas.size(); ++i)
        _tarjetas.at(i)->setVisible(i < n);
    _enUso = n;
}

QList<QWidget *> ReservaTarjetas::enUso() const
{
    QList<QWidget *> tarjetas;
    tarjetas.reserve(_enUso);
    for (int i = 0; i < _enUso; ++i)
        tarjetas.append(_tarjetas.at(i));
    return tarjetas;
}

} // namespace tvx
