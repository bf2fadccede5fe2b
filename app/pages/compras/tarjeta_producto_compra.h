// A product in the purchase lists: its name with the stock chip, a detail line under it and,
// for the new purchase, the sale price on the right. A click anywhere on it chooses it.
#pragma once

#include <QFrame>
#include <QString>

namespace tvx {

struct Producto;

class TarjetaProductoCompra : public QFrame
{
    Q_OBJECT
public:
    TarjetaProductoCompra(const Producto &producto, const QString &detalle,
                          const QString &precioDerecha = {}, QWidget *padre = nullptr);

    const QString &idProducto() const { return _idProducto; }

signals:
    void elegida();

protected:
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    QString _idProducto;
};

} // namespace tvx
