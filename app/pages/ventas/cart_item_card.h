#pragma once

#include "core/models/carrito_item.h"

#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace tvx {

class EtiquetaLineas;

// One cart line: its name on one line with "Editar precio" and "Eliminar"; the unit price, with
// the list price struck through when it is lower and "(manual)" for a typed price; the line's
// subtotal and the quantity stepper, whose number opens the quantity dialog.
class CartItemCard : public QFrame
{
    Q_OBJECT
public:
    struct Acciones
    {
        std::function<void()> quitar;
        std::function<void()> menos;
        std::function<void()> mas;
        std::function<void()> editarPrecio;
        std::function<void()> escribirCantidad;
    };

    CartItemCard(const CarritoItem &linea, const std::optional<NivelPrecio> &nivel,
                 Acciones acciones, QWidget *padre = nullptr);

    const CarritoItem &linea() const { return _linea; }
    QString textoPrecio() const;
    // Empty when the list price is not shown struck through.
    QString textoPrecioLista() const;
    bool marcaManual() const;
    QString textoSubtotal() const;
    QString textoCantidad() const;

    QToolButton *botonEditarPrecio() const { return _editarPrecio; }
    QToolButton *botonEliminar() const { return _eliminar; }
    QToolButton *botonMenos() const { return _menos; }
    QToolButton *botonMas() const { return _mas; }
    QToolButton *botonCantidad() const { return _cantidad; }

private:
    CarritoItem _linea;
    QLabel *_precio;
    QLabel *_precioLista = nullptr;
    QLabel *_manual = nullptr;
    QLabel *_subtotal;
    QToolButton *_editarPrecio;
    QToolButton *_eliminar;
    QToolButton *_menos;
    QToolButton *_mas;
    QToolButton *_cantidad;
};

} // namespace tvx
