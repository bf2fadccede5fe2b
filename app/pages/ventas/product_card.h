#pragma once

#include "core/models/producto.h"

#include <QColor>
#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace tvx {

class EtiquetaLineas;

// A product of the counter's list: name, list price, stock badge and "Agregar". Below 6 units
// the card and its badge turn red; the button never depends on the stock. The counter keeps one
// card per place on its page and gives it the next product, so typing builds no widgets.
class ProductCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr qint64 umbralStockBajo = 6;

    ProductCard(const Producto &producto, std::function<void(const Producto &)> alAgregar,
                QWidget *padre = nullptr);

    void establecerProducto(const Producto &producto);

    const Producto &producto() const { return _producto; }
    bool stockBajo() const { return _producto.stockActual < umbralStockBajo; }
    QString textoPrecio() const;
    QString textoStock() const;
    // The badge's text colour once the page's style rules apply.
    QColor colorTextoStock() const;
    QPushButton *botonAgregar() const { return _agregar; }

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    void _marcarStock();
    Producto _producto;
    std::optional<bool> _marcadoBajo;
    EtiquetaLineas *_nombre;
    QLabel *_precio;
    QLabel *_stock;
    QPushButton *_agregar;
};

} // namespace tvx
