// "Recibir orden <folio>": how many units of each pending line arrived now, each starting at
// what is still pending.
#pragma once

#include "core/widgets/dialogo_guardado.h"
#include "pages/compras/compra.h"

#include <QList>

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

private:
    ComprasService *_servicio;
    Compra _orden;
    QList<DetalleCompra> _pendientes;
    QList<QLineEdit *> _campos;
};

} // namespace tvx
