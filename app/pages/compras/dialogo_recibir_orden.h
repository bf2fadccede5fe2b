// "Recibir orden <folio>": how many units of each pending line arrived now, each starting at
// what is still pending.
#pragma once

#include "core/widgets/dialogo_guardado.h"
#include "pages/compras/compra.h"
#include "pages/compras/compras_service.h"

#include <QList>

class QLabel;
class QLineEdit;

namespace tvx {

class ComprasService;

class DialogoRecibirOrden : public DialogoGuardado
{
    Q_OBJECT
public:
    DialogoRecibirOrden(ComprasService *servicio, Compra orden, QWidget *padre = nullptr);

    // Runs the checks, then sends the lines of 1 or more.
    void confirmar();

    // One field per pending line, in the order's line order.
    const QList<QLineEdit *> &campos() const { return _campos; }
    // What the last confirmation sent.
    const QList<LineaRecibida> &lineasEnviadas() const { return _enviadas; }
    // The order as reloaded: each line's pending units (what is typed stays).
    void actualizarOrden(const Compra &orden);

private:
    ComprasService *_servicio;
    Compra _orden;
    QList<DetalleCompra> _pendientes;
    QList<QLineEdit *> _campos;
    QList<QLabel *> _textosPendiente;
    QList<LineaRecibida> _enviadas;
};

} // namespace tvx
