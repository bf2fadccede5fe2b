// A cart on screen: its title with the level pill, one card per line with its buttons, the
// totals and the button that closes it. It draws a `Carrito` and says what the cashier asked
// for; the owner changes the cart and draws it again.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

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
    // The lines' box is this tall whatever the number of lines, and they scroll in it; without
    // a height it takes what the panel is given, never less than three lines.
    void establecerAltoLineas(std::optional<int> alto);
    // At least the first three lines, or fewer when the cart has fewer: what the box must show.
    int altoMinimoLineas() const;
    // The totals and the button go in `destino`, a row outside the panel that its owner keeps in
    // view (they are shown from then on).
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
    QScrollArea *_zonaLineas = nullptr;
    QWidget *_lineas = nullptr;
    qsizetype _cantidadLineas = 0;
    bool _altoFijo = false;
    // Where the lines' box must stand once its new lines are laid out (-1: where the person left
    // it); redrawing the lines empties the box for a moment, which would send it to the top.
    int _destinoLineas = -1;
    QVBoxLayout *_columnaLineas = nullptr;
    QWidget *_cierre = nullptr;
    QWidget *_totales = nullptr;
    FilaTotal *_filaSubtotal = nullptr;
    FilaTotal *_filaDescuento = nullptr;
    FilaTotal *_filaTotal = nullptr;
    QPushButton *_boton = nullptr;
};

} // namespace tvx
