#include "pages/ventas/product_card.h"

#include "core/utils/formato.h"
#include "core/widgets/caja_pintada.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/piezas_ventas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// The style rules give the stock badge its text colour and padding; its rounded background is
// drawn here (see caja_pintada.h).
class InsigniaStock : public QLabel
{
public:
    using QLabel::QLabel;
    bool bajo = false;

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        QPainter p(this);
        const QColor fondo =
            colorConOpacidad(bajo ? coloresVentas::rojo : coloresVentas::verde, 0.14);
        pintarCaja(p, evento->region(), rect(), {fondo, Qt::transparent, 11});
        p.end();
        QLabel::paintEvent(evento);
    }
};

} // namespace

ProductCard::ProductCard(const Producto &producto, std::function<void(const Producto &)> alAgregar,
                         QWidget *padre)
    : QFrame(padre), _producto(producto)
{
    auto *columna = new QVBoxLayout(this);
    // 14 inside the 1 px line that paintEvent draws.
    columna->setContentsMargins(15, 15, 15, 15);
    columna->setSpacing(8);

    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(10);
    auto *imagen = new QLabel(this);
    imagen->setPixmap(pixmapIcono(Icono::caja, 24, QColor(colores::primario), devicePixelRatioF()));
    cabeza->addWidget(imagen, 0, Qt::AlignTop);
    _nombre = new EtiquetaLineas(producto.nombre, 2, this);
    _nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
    cabeza->addWidget(_nombre, 1);
    columna->addLayout(cabeza);

    // Price and stock share a line when the card is wide enough: a row of cards then fits a
    // short window with the cart beside it.
    auto *cifras = new QWidget(this);
    auto *flujo = new FlujoLayout(cifras, 10, 6);
    flujo->setContentsMargins(0, 0, 0, 0);
    _precio = new QLabel(cifras);
    _precio->setTextFormat(Qt::PlainText);
    colorearTexto(_precio, QColor(colores::textoSecundario));
    flujo->addWidget(_precio);
    _stock = new InsigniaStock(cifras);
    _stock->setTextFormat(Qt::PlainText);
    _stock->setFont(fuente(tema::textoPequeno, QFont::Bold));
    flujo->addWidget(_stock);
    columna->addWidget(cifras);
    columna->addStretch(1);

    _agregar = crearBoton(u"Agregar"_s, VarianteBoton::tonal, this);
    _agregar->setIcon(icono(Icono::agregar, QColor(colores::sobreContenedorPrimario)));
    connect(_agregar, &QPushButton::clicked, this, [this, accion = std::move(alAgregar)] {
        if (accion)
            accion(_producto);
    });
    columna->addWidget(_agregar);
    establecerProducto(producto);
}

void ProductCard::establecerProducto(const Producto &producto)
{
    _producto = producto;
    _nombre->establecerTexto(producto.nombre);
    _precio->setText(u"Venta: %1"_s.arg(formatearMoneda(producto.precioVenta)));
    _stock->setText(u"Stock: %1"_s.arg(formatearEntero(producto.stockActual)));
    _marcarStock();
}

void ProductCard::_marcarStock()
{
    // Re-styling is the costly part of a change: only when the colour changes.
    if (_marcadoBajo == stockBajo())
        return;
    _marcadoBajo = stockBajo();
    // The card paints its own colours: no style rule reads its mark, so it is repainted, not
    // polished again. The badge's text colour still comes from the style rules.
    setProperty("tvxVentas", stockBajo() ? u"tarjetaProductoBaja"_s : u"tarjetaProducto"_s);
    update();
    static_cast<InsigniaStock *>(_stock)->bajo = stockBajo();
    marcarVentas(_stock, stockBajo() ? "insigniaRoja" : "insigniaVerde");
}

void ProductCard::paintEvent(QPaintEvent *evento)
{
    // The card's rounded background is drawn here, not by the style rules (see caja_pintada.h).
    QPainter p(this);
    const EstiloCaja estilo =
        stockBajo() ? EstiloCaja{colorConOpacidad(coloresVentas::rojo, 0.12),
                                 colorConOpacidad(coloresVentas::rojo, 0.30), 18}
                    : EstiloCaja{QColor(colores::interior), QColor(colores::contornoSuave), 18};
    pintarCaja(p, evento->region(), rect(), estilo);
}

QString ProductCard::textoPrecio() const
{
    return _precio->text();
}

QString ProductCard::textoStock() const
{
    return _stock->text();
}

QColor ProductCard::colorTextoStock() const
{
    // As the page's style rules painted it.
    _stock->ensurePolished();
    return _stock->palette().color(_stock->foregroundRole());
}

} // namespace tvx
