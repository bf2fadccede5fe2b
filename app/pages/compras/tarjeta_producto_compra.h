// A product in the purchase lists: its name with the stock chip, a detail line under it and,
// for the new purchase, the sale price on the right. A click anywhere on it chooses it.
#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace tvx {

class ChipEstadoStock;
class EtiquetaRecortada;
struct Producto;

class TarjetaProductoCompra : public QFrame
{
    Q_OBJECT
public:
    TarjetaProductoCompra(const Producto &producto, const QString &detalle,
                          const QString &precioDerecha = {}, QWidget *padre = nullptr);

    // Shows another product on the same card (the list reuses its cards as the user types).
    void establecer(const Producto &producto, const QString &detalle,
                    const QString &precioDerecha = {});
    const QString &idProducto() const { return _idProducto; }
    // The stock chip shown, or null when the stock calls for none.
    ChipEstadoStock *chip() const;

signals:
    void elegida();

protected:
    void mouseReleaseEvent(QMouseEvent *evento) override;

private:
    void _ponerChip(qint64 stock);

    QString _idProducto;
    EtiquetaRecortada *_nombre;
    QHBoxLayout *_arriba;
    ChipEstadoStock *_chipSinStock = nullptr;
    ChipEstadoStock *_chipBajo = nullptr;
    EtiquetaRecortada *_detalle;
    QLabel *_precio = nullptr;
};

} // namespace tvx
