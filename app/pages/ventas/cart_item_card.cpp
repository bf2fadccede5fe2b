/*
 * Builds the widget for one cart line, entirely in the constructor. Prices and texts are worked
 * out there once from the line and the price level, and the code here has no way to refresh them,
 * so a changed line needs a new card. Clicks flow outwards: each button runs the callback it was
 * given, and the card itself changes neither quantity nor price. The text getters read back what
 * the labels and the quantity button show.
 */
#include "pages/ventas/cart_item_card.h"

#include "core/utils/formato.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "pages/ventas/piezas_ventas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// The button is also the context object of the connection, so the stored callback is released
// along with the button.
QToolButton *botonIcono(Icono cual, const QColor &color, const QString &ayuda, QWidget *padre,
                        std::function<void()> accion)
{
    auto *boton = new QToolButton(padre);
    boton->setIcon(icono(cual, color));
    boton->setIconSize(QSize(20, 20));
    boton->setToolTip(ayuda);
    // The button has no text of its own, so a screen reader needs this name to announce it.
    boton->setAccessibleName(ayuda);
    boton->setCursor(Qt::PointingHandCursor);
    QObject::connect(boton, &QToolButton::clicked, boton, [accion = std::move(accion)] {
        // Calling an empty std::function throws, so a card built without this action just ignores
        // the click.
        if (accion)
            accion();
    });
    return boton;
}

QToolButton *botonTexto(const QString &texto, const char *marca, QWidget *padre,
                        std::function<void()> accion)
{
    auto *boton = new QToolButton(padre);
    boton->setText(texto);
    boton->setCursor(Qt::PointingHandCursor);
    marcarVentas(boton, marca);
    QObject::connect(boton, &QToolButton::clicked, boton, [accion = std::move(accion)] {
        if (accion)
            accion();
    });
    return boton;
}

} // namespace

// The line is copied into the card, so linea() stays valid when the caller's cart changes. The
// level is only read here and not kept.
CartItemCard::CartItemCard(const CarritoItem &linea, const std::optional<NivelPrecio> &nivel,
                           Acciones acciones, QWidget *padre)
    : QFrame(padre), _linea(linea)
{
    marcarVentas(this, "tarjetaLinea");
    // Tight: three lines stay in view beside the products on a 1280 by 720 screen at 125 %.
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(14, 4, 6, 8);
    columna->setSpacing(0);

    // 1. Name (one line, whole in its tooltip) and the line's two actions.
    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(2);
    auto *nombre = new EtiquetaLineas(linea.producto.nombre, 1, this);
    nombre->setObjectName(u"nombreLinea"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
    nombre->setToolTip(linea.producto.nombre);
    // The stretch of 1 gives the name all spare width and holds both buttons at the right edge.
    cabeza->addWidget(nombre, 1, Qt::AlignVCenter);
    // The pencil takes the primary colour once the price was typed by hand, matching the
    // "(manual)" mark below.
    const QColor colorEditar =
        linea.precioManual ? QColor(colores::primario) : QColor(colores::gris);
    _editarPrecio = botonIcono(Icono::editar, colorEditar, u"Editar precio"_s, this,
                               std::move(acciones.editarPrecio));
    _eliminar = botonIcono(Icono::eliminar, QColor(colores::textoSecundario), u"Eliminar"_s, this,
                           std::move(acciones.quitar));
    cabeza->addWidget(_editarPrecio, 0, Qt::AlignTop);
    cabeza->addWidget(_eliminar, 0, Qt::AlignTop);
    columna->addLayout(cabeza);

    // 2. Unit price.
    const bool conDescuento = linea.tieneDescuento(nivel);
    auto *precios = new QHBoxLayout;
    precios->setSpacing(8);
    _precio = new QLabel(this);
    // Plain text stops QLabel from guessing that the string is rich text.
    _precio->setTextFormat(Qt::PlainText);
    _precio->setText(u"%1 c/u"_s.arg(formatearMoneda(linea.precioUnitario(nivel))));
    if (conDescuento) {
        _precio->setFont(fuente(13, QFont::Bold));
        colorearTexto(_precio, QColor(coloresVentas::verdeClaroAcento));
    } else {
        _precio->setFont(fuente(13));
        colorearTexto(_precio, QColor(colores::gris));
    }
    precios->addWidget(_precio);
    if (conDescuento) {
        _precioLista = new QLabel(this);
        _precioLista->setTextFormat(Qt::PlainText);
        _precioLista->setText(formatearMoneda(linea.producto.precioVenta));
        QFont tachada = fuente(12);
        tachada.setStrikeOut(true);
        _precioLista->setFont(tachada);
        colorearTexto(_precioLista, QColor(colores::gris));
        precios->addWidget(_precioLista);
    }
    // Independent of the discount: a typed price can show the struck list price and this mark
    // together.
    if (linea.precioManual) {
        _manual = new QLabel(u"(manual)"_s, this);
        _manual->setFont(fuente(tema::textoPequeno));
        colorearTexto(_manual, QColor(colores::primario));
        precios->addWidget(_manual);
    }
    precios->addStretch(1);
    columna->addLayout(precios);

    // 3. Subtotal and stepper.
    columna->addSpacing(4);
    auto *pie = new QHBoxLayout;
    pie->setSpacing(6);
    _subtotal = new QLabel(this);
    _subtotal->setTextFormat(Qt::PlainText);
    _subtotal->setText(u"Subtotal: %1"_s.arg(formatearMoneda(linea.subtotal(nivel))));
    _subtotal->setFont(fuente(13, QFont::DemiBold));
    pie->addWidget(_subtotal);
    pie->addStretch(1);
    // Both steppers only call back; the number between them stays as built.
    _menos = botonTexto(u"−"_s, "paso", this, std::move(acciones.menos));
    _cantidad = botonTexto(formatearEntero(linea.cantidad), "cantidad", this,
                           std::move(acciones.escribirCantidad));
    _cantidad->setToolTip(u"Escribir cantidad"_s);
    _mas = botonTexto(u"+"_s, "paso", this, std::move(acciones.mas));
    pie->addWidget(_menos);
    pie->addWidget(_cantidad);
    pie->addWidget(_mas);
    columna->addLayout(pie);
}

QString CartItemCard::textoPrecio() const
{
    return _precio->text();
}

// The label is created only for a discounted line, so the null check is required.
QString CartItemCard::textoPrecioLista() const
{
    return _precioLista ? _precioLista->text() : QString();
}

// The label's existence is the flag: it is created only when the line's price was manual.
bool CartItemCard::marcaManual() const
{
    return _manual != nullptr;
}

QString CartItemCard::textoSubtotal() const
{
    return _subtotal->text();
}

// Gives the formatted text; for arithmetic use the quantity in linea().
QString CartItemCard::textoCantidad() const
{
    return _cantidad->text();
}

} // namespace tvx
