// A cart on screen: its title with the level pill, one card per line with its buttons, the
// totals and the button that closes it. It draws a `Carrito` and says what the cashier asked
// for; the owner changes the cart and draws it again.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class Carrito;
class CartItemCard;
class FilaTotal;

class PanelCarrito : public QWidget
{
    Q_OBJECT
public:
    explicit PanelCarrito(const QString &textoBoton, QWidget *padre = nullptr);

    // The lines, the level pill and the totals.
    void mostrar(const Carrito &carrito);
    // Only the totals (the discount changed).
    void mostrarTotales(const Carrito &carrito);
    // While the cart is being closed the button shows "Procesando..." and does nothing.
    void establecerProcesando(bool procesando);
    // The lines' box is this tall whatever the number of lines, and they scroll in it
    // (QWIDGETSIZE_MAX: the lines take the room they need).
    void establecerAltoLineas(int alto);
    // The totals and the button move to `destino` (a row outside the panel, kept in view by its
    // owner); nullptr brings them back under the lines.
    void fijarCierreEn(QBoxLayout *destino);

    QPushButton *boton() const { return _boton; }
    QList<CartItemCard *> tarjetas() const;

signals:
    void quitar(const QString &idProducto);
    void cambiarCantidad(const QString &idProducto, qint64 cantidad);
    void editarPrecio(const QString &idProducto);
    void escribirCantidad(const QString &idProducto);
    void botonPulsado();

private:
    QString _textoBoton;
    bool _procesando = false;
    QLabel *_nivel = nullptr;
    QBoxLayout *_cuerpo = nullptr;
    QScrollArea *_zonaLineas = nullptr;
    QWidget *_lineas = nullptr;
    qsizetype _cantidadLineas = 0;
    // Where the lines' box must stand once its new lines are laid out (-1: where the person left
    // it); redrawing the lines empties the box for a moment, which would send it to the top.
    int _destinoLineas = -1;
    QVBoxLayout *_columnaLineas = nullptr;
    QWidget *_cierre = nullptr;
    QBoxLayout *_filaCierre = nullptr;
    QFrame *_divisor = nullptr;
    QWidget *_totales = nullptr;
    FilaTotal *_filaSubtotal = nullptr;
    FilaTotal *_filaDescuento = nullptr;
    FilaTotal *_filaTotal = nullptr;
    QPushButton *_boton = nullptr;
};

} // namespace tvx
