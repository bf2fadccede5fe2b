// One claim in "Mis RMA": a collapsed card whose title is the state badge, the folio and the
// product; opened, it shows the reason, supplier, verdict, resolution, history and the actions
// the claim's state offers. From a press until its request and the list's reload end, the
// card's buttons are off: a double press sends one request.
#pragma once

#include "core/widgets/iconos.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "pages/garantias/garantias_service.h"

#include <QList>
#include <QPointer>

#include <functional>

class QPushButton;

namespace tvx {

class DialogoGuardado;

class TarjetaRma : public TarjetaDesplegable
{
    Q_OBJECT
public:
    // `alCambiar` reloads the list after an action; `superficie` holds the red message bars.
    TarjetaRma(RMA rma, GarantiasService *servicio, std::function<QCoro::Task<>()> alCambiar,
               QWidget *superficie, QWidget *padre = nullptr);

    const RMA &rma() const { return _rma; }
    // The actions on the card, in order; by their text.
    const QList<QPushButton *> &botones() const { return _botones; }
    QPushButton *boton(const QString &texto) const;
    bool ocupada() const { return _ocupada; }

private:
    QPushButton *_agregarBoton(const QString &texto, Icono simbolo, QRgb color,
                               std::function<void()> accion);
    void _ocupar(QPushButton *pulsado, bool ocupada);
    QCoro::Task<> _inmediata(QPushButton *pulsado, QCoro::Task<> pedido);
    QCoro::Task<> _conDialogo(QPushButton *pulsado, DialogoGuardado *dialogo);
    QCoro::Task<> _recargar(QPushButton *pulsado);

    RMA _rma;
    GarantiasService *_servicio;
    std::function<QCoro::Task<>()> _alCambiar;
    QPointer<QWidget> _superficie;
    QList<QPushButton *> _botones;
    bool _ocupada = false;
};

} // namespace tvx
