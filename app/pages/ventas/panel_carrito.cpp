/*
 * Shows the cart as a scrolling column of cards, plus a closing block with the totals and the sale
 * button. It never changes the cart: mostrar rebuilds the cards from the Carrito it is given, and
 * presses leave as signals that name the product, so the owner applies the change and calls
 * mostrar again. The scroll position goes through _destinoLineas, which mostrar sets, the scroll
 * bar's handlers apply and a scroll by the user clears. The closing block stays hidden until
 * fijarCierreEn places it in a layout of the owner.
 */
#include "pages/ventas/panel_carrito.h"

#include "core/widgets/desplazable_al_contenido.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/ventas/carrito.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/piezas_ventas.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace tvx {

using namespace Qt::StringLiterals;

PanelCarrito::PanelCarrito(const QString &textoBoton, QWidget *padre)
    : QWidget(padre), _textoBoton(textoBoton)
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(8);

    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(10);
    auto *titulo = new QLabel(this);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(u"Carrito"_s);
    titulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    cabeza->addWidget(titulo);
    _nivel = crearPildora(QString(), this);
    _nivel->setObjectName(u"nivelCarrito"_s);
    cabeza->addWidget(_nivel);
    cabeza->addStretch(1);
    columna->addLayout(cabeza);

    _lineas = new QWidget;
    _columnaLineas = new QVBoxLayout(_lineas);
    _columnaLineas->setContentsMargins(0, 0, 0, 0);
    _columnaLineas->setSpacing(8);
    // A box taller than its lines keeps them at their height, at the top.
    _columnaLineas->setAlignment(Qt::AlignTop);
    _zonaLineas = new DesplazableAlContenido(_lineas, this);
    _zonaLineas->setObjectName(u"zonaLineas"_s);
    QScrollBar *barraLineas = _zonaLineas->verticalScrollBar();
    // The range changes once the new cards are laid out, possibly more than once, so the pending
    // destination is applied again each time. It is cut to the range: a destination of 300 with a
    // maximum of 180 gives 180.
    connect(barraLineas, &QScrollBar::rangeChanged, this, [this, barraLineas](int, int maximo) {
        if (_destinoLineas >= 0)
            barraLineas->setValue(std::min(_destinoLineas, maximo));
    });
    // This signal comes from the user's scrolling, not from setValue, so the panel's own moves do
    // not cancel the destination. With -1 nothing is pending, and later range changes leave the
    // position the user chose.
    connect(barraLineas, &QScrollBar::actionTriggered, this, [this] { _destinoLineas = -1; });
    columna->addWidget(_zonaLineas, 1);

    // The totals in a row (wrapping when short of room) and the button at their right: the
    // owner keeps them in view, outside the lines (fijarCierreEn).
    _cierre = new QWidget(this);
    _cierre->setObjectName(u"cierreCarrito"_s);
    auto *cierre = new QHBoxLayout(_cierre);
    cierre->setContentsMargins(0, 0, 0, 0);
    cierre->setSpacing(24);
    _totales = new QWidget(_cierre);
    auto *totales = new FlujoLayout(_totales, 28, 4);
    totales->setContentsMargins(0, 0, 0, 0);
    _filaSubtotal = new FilaTotal(u"Subtotal"_s, 0, false, true, _totales);
    _filaDescuento = new FilaTotal(u"Descuento"_s, 0, false, false, _totales);
    _filaTotal = new FilaTotal(u"Total"_s, 0, true, true, _totales);
    totales->addWidget(_filaSubtotal);
    totales->addWidget(_filaDescuento);
    totales->addWidget(_filaTotal);
    // An empty cart hides the totals; their room stays, so the button keeps its place.
    QSizePolicy politica = _totales->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    _totales->setSizePolicy(politica);
    cierre->addWidget(_totales, 1, Qt::AlignVCenter);

    _boton = crearBoton(_textoBoton);
    _boton->setParent(_cierre);
    _boton->setObjectName(u"finalizarVenta"_s);
    _boton->setIcon(icono(Icono::exito, QColor(colores::sobrePrimario)));
    _boton->setMinimumHeight(44);
    _boton->setMinimumWidth(220);
    // The flag is checked here besides the button being disabled in establecerProcesando, so a
    // sale in progress cannot be started twice from this signal.
    connect(_boton, &QPushButton::clicked, this, [this] {
        if (!_procesando)
            emit botonPulsado();
    });
    cierre->addWidget(_boton, 0, Qt::AlignVCenter);
    // No layout holds the block yet; shown now, it would lie over the panel's own content.
    _cierre->hide();
}

void PanelCarrito::mostrar(const Carrito &carrito)
{
    _nivel->setVisible(carrito.nivel().has_value());
    if (carrito.nivel())
        _nivel->setText(carrito.nivel()->nombre);

    const QScrollBar *barraLineas = _zonaLineas->verticalScrollBar();
    // Read before the layout is emptied, since that can change the range. At 120 of 120 the box
    // counts as at its end; at 80 of 120 it does not, and 80 is restored. Lines that all fit give
    // 0 of 0, which also counts as the end.
    const bool estabaAlFinal = barraLineas->value() >= barraLineas->maximum();
    const int posicionAntes = barraLineas->value();
    vaciarLayout(_columnaLineas);
    if (carrito.isEmpty()) {
        _columnaLineas->addWidget(
            new EmptyStateCard(u"Todavía no agregas productos."_s, Icono::puntoDeVenta, _lineas));
    }
    for (const CarritoItem &linea : carrito.lineas()) {
        // The actions outlive this loop, so they capture copies of the id and the quantity, not
        // the reference to the line. The quantities they ask for are absolute: a card drawn with 4
        // asks for 3 or 5 until mostrar draws it again. There is no lower limit here, so a card at
        // 1 asks for 0.
        const QString id = linea.producto.idProducto;
        const qint64 cantidad = linea.cantidad;
        CartItemCard::Acciones acciones{
            .quitar = [this, id] { emit quitar(id); },
            .menos = [this, id, cantidad] { emit cambiarCantidad(id, cantidad - 1); },
            .mas =
                [this, id, cantidad] {
                    if (cantidad < Carrito::cantidadMaxima)
                        emit cambiarCantidad(id, cantidad + 1);
                },
            .editarPrecio = [this, id] { emit editarPrecio(id); },
            .escribirCantidad = [this, id] { emit escribirCantidad(id); },
        };
        _columnaLineas->addWidget(new CartItemCard(linea, carrito.nivel(), acciones, _lineas));
    }
    _totales->setVisible(!carrito.isEmpty());
    mostrarTotales(carrito);

    // A line added at the end of the box is shown, as a scan's result must be.
    const bool crecio = carrito.lineas().size() > _cantidadLineas;
    // Updated only after crecio has compared against the previous count. Going from 3 lines to 4
    // counts as growth; raising the quantity of an existing line does not.
    _cantidadLineas = carrito.lineas().size();
    // The largest int stands for "the end", wherever that turns out to be once the cards have
    // their heights; std::min brings it down to the real maximum.
    _destinoLineas = crecio || estabaAlFinal ? std::numeric_limits<int>::max() : posicionAntes;
    // Waits for the event loop because the new cards are not laid out yet and the maximum may
    // still be the old one. The destination is not cleared afterwards, so later range changes keep
    // following it. With _zonaLineas as context, the call is dropped if the box is destroyed
    // first.
    QTimer::singleShot(0, _zonaLineas, [this] {
        QScrollBar *barra = _zonaLineas->verticalScrollBar();
        if (_destinoLineas >= 0)
            barra->setValue(std::min(_destinoLineas, barra->maximum()));
    });
    // A height fixed through establecerAltoLineas must survive a redraw; otherwise the minimum
    // follows the new cards.
    if (!_altoFijo)
        _zonaLineas->setMinimumHeight(altoMinimoLineas());
}

// A given height becomes both minimum and maximum, so the layout cannot stretch or shrink the box.
// Without one, the maximum is lifted and the minimum comes from the cards again.
void PanelCarrito::establecerAltoLineas(std::optional<int> alto)
{
    _altoFijo = alto.has_value();
    _zonaLineas->setMinimumHeight(alto ? *alto : altoMinimoLineas());
    _zonaLineas->setMaximumHeight(alto ? *alto : QWIDGETSIZE_MAX);
}

int PanelCarrito::altoMinimoLineas() const
{
    // The box's bottom sits at the third line's bottom; a fourth starts below, out of view.
    const QList<QWidget *> lineas = widgetsDe<QWidget>(_columnaLineas);
    int alto = 0;
    for (qsizetype i = 0; i < lineas.size() && i < 3; ++i) {
        QWidget *linea = lineas.at(i);
        const int ancho = linea->width() > 0 ? linea->width() : _zonaLineas->viewport()->width();
        // The spacing counts only between cards: three of 90 with a spacing of 8 give 90 + 98 + 98
        // = 286. Cards whose height depends on their width are asked at that width.
        alto += (i > 0 ? _columnaLineas->spacing() : 0) + (linea->hasHeightForWidth()
                                                               ? linea->heightForWidth(ancho)
                                                               : linea->sizeHint().height());
    }
    return alto;
}

// Adding the block to the owner's layout moves it out of this panel's widget tree, yet mostrar and
// establecerProcesando still write to its rows and button. It must therefore stay alive as long as
// the panel is used.
void PanelCarrito::fijarCierreEn(QBoxLayout *destino)
{
    destino->addWidget(_cierre);
    _cierre->show();
}

void PanelCarrito::mostrarTotales(const Carrito &carrito)
{
    const double sub = carrito.subtotal();
    const double descuento = carrito.descuento();
    _filaSubtotal->establecerMonto(sub);
    _filaDescuento->setVisible(descuento > 0);
    // The discount is shown as a negative amount: a subtotal of 200 with a discount of 30 gives
    // rows of 200, -30 and 170. Without a discount the row is hidden.
    _filaDescuento->establecerMonto(-descuento);
    _filaTotal->establecerMonto(sub - descuento);
}

void PanelCarrito::establecerProcesando(bool procesando)
{
    _procesando = procesando;
    _boton->setText(_procesando ? u"Procesando..."_s : _textoBoton);
    // Pressed with the mouse, it holds the focus: the page must not scroll to another field.
    habilitarSinMoverFoco(_boton, !_procesando);
}

// Ask for the list again after each mostrar, which replaces the cards.
QList<CartItemCard *> PanelCarrito::tarjetas() const
{
    return widgetsDe<CartItemCard>(_columnaLineas);
}

} // namespace tvx
