/*
 * Draws one product as a clickable card and can be refilled with another product without being
 * rebuilt. The constructor lays out empty labels and leaves all content to establecer(), which
 * also picks the stock chip through _ponerChip(). Releasing the left button over the card emits
 * elegida(), and the listener can read idProducto() to learn which product it shows at that
 * moment.
 */
#include "pages/compras/tarjeta_producto_compra.h"

#include "core/models/producto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/tema.h"
#include "pages/compras/chip_estado_stock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

TarjetaProductoCompra::TarjetaProductoCompra(const Producto &producto, const QString &detalle,
                                             const QString &precioDerecha, QWidget *padre)
    : QFrame(padre)
{
    marcarComoTarjeta(this);
    setCursor(Qt::PointingHandCursor);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 14, 10);
    fila->setSpacing(10);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    // Kept as a member because _ponerChip() adds chips to this row later, after the name.
    _arriba = new QHBoxLayout;
    _arriba->setSpacing(8);
    _nombre = new EtiquetaRecortada(QString());
    _nombre->setObjectName(u"nombre"_s);
    _nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    _arriba->addWidget(_nombre, 1);
    textos->addLayout(_arriba);
    _detalle = new EtiquetaRecortada(QString());
    _detalle->setObjectName(u"detalle"_s);
    _detalle->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_detalle, QColor(colores::textoSecundario));
    textos->addWidget(_detalle);
    fila->addLayout(textos, 1);
    _precio = new QLabel;
    _precio->setObjectName(u"precio"_s);
    _precio->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(_precio, QColor(colores::exito));
    fila->addWidget(_precio);
    establecer(producto, detalle, precioDerecha);
}

void TarjetaProductoCompra::establecer(const Producto &producto, const QString &detalle,
                                       const QString &precioDerecha)
{
    _idProducto = producto.idProducto;
    _nombre->establecerTexto(producto.nombre);
    _ponerChip(producto.stockActual);
    _detalle->establecerTexto(detalle);
    _precio->setText(precioDerecha);
    // Hidden when there is no price, so that the texts get the full width.
    _precio->setVisible(!precioDerecha.isEmpty());
}

void TarjetaProductoCompra::_ponerChip(qint64 stock)
{
    // A chip only where the stock calls for one. Each kind is made once per card and then only
    // shown or hidden: making one (its own style) cost more than the rest of the card's change.
    const std::optional<bool> sinStock =
        stock > 5 ? std::nullopt : std::optional(stock <= 0);
    // A reference to the member pointer, so that a chip created below is remembered in the card. A
    // stock of 6 shows no chip, 5 down to 1 shows the low one, and 0 or less the out-of-stock one.
    ChipEstadoStock *&porMostrar = sinStock && *sinStock ? _chipSinStock : _chipBajo;
    if (sinStock && !porMostrar) {
        porMostrar = new ChipEstadoStock(*sinStock);
        porMostrar->hide();
        _arriba->addWidget(porMostrar);
    }
    // Also hides the chip left by the previous product, which may be of the other kind.
    for (ChipEstadoStock *chip : {_chipSinStock, _chipBajo}) {
        if (chip)
            chip->setVisible(sinStock && chip == porMostrar);
    }
}

ChipEstadoStock *TarjetaProductoCompra::chip() const
{
    for (ChipEstadoStock *chip : {_chipSinStock, _chipBajo}) {
        // isHidden() rather than !isVisible(): a chip counts as shown even while the card itself
        // is not on screen yet.
        if (chip && !chip->isHidden())
            return chip;
    }
    return nullptr;
}

void TarjetaProductoCompra::mouseReleaseEvent(QMouseEvent *evento)
{
    // A press that is dragged off the card and released outside does not choose it.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        emit elegida();
    QFrame::mouseReleaseEvent(evento);
}

} // namespace tvx
