#include "pages/ventas/panel_carrito.h"

#include "core/widgets/desplazable_al_contenido.h"
#include "core/widgets/empty_state_card.h"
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
    columna->setSpacing(12);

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
    _columnaLineas->setSpacing(10);
    _zonaLineas = new DesplazableAlContenido(_lineas, this);
    _zonaLineas->setObjectName(u"zonaLineas"_s);
    QScrollBar *barraLineas = _zonaLineas->verticalScrollBar();
    connect(barraLineas, &QScrollBar::rangeChanged, this, [this, barraLineas](int, int maximo) {
        if (_destinoLineas >= 0)
            barraLineas->setValue(std::min(_destinoLineas, maximo));
    });
    connect(barraLineas, &QScrollBar::actionTriggered, this, [this] { _destinoLineas = -1; });
    _cuerpo = new QBoxLayout(QBoxLayout::TopToBottom);
    _cuerpo->setSpacing(12);
    _cuerpo->addWidget(_zonaLineas);
    columna->addLayout(_cuerpo);

    _cierre = new QWidget(this);
    _cierre->setObjectName(u"cierreCarrito"_s);
    _filaCierre = new QBoxLayout(QBoxLayout::TopToBottom, _cierre);
    _filaCierre->setContentsMargins(0, 0, 0, 0);
    _filaCierre->setSpacing(12);
    auto *cierre = _filaCierre;
    _totales = new QWidget(_cierre);
    {
        auto *totales = new QVBoxLayout(_totales);
        totales->setContentsMargins(0, 4, 0, 4);
        totales->setSpacing(8);
        _divisor = new QFrame(_totales);
        marcarVentas(_divisor, "divisor");
        totales->addWidget(_divisor);
        _filaSubtotal = new FilaTotal(u"Subtotal"_s, 0, false, true, _totales);
        _filaDescuento = new FilaTotal(u"Descuento"_s, 0, false, false, _totales);
        _filaTotal = new FilaTotal(u"Total"_s, 0, true, true, _totales);
        totales->addWidget(_filaSubtotal);
        totales->addWidget(_filaDescuento);
        totales->addWidget(_filaTotal);
    }
    cierre->addWidget(_totales);

    _boton = crearBoton(_textoBoton);
    _boton->setParent(_cierre);
    _boton->setObjectName(u"finalizarVenta"_s);
    _boton->setIcon(icono(Icono::exito, QColor(colores::sobrePrimario)));
    _boton->setMinimumHeight(44);
    connect(_boton, &QPushButton::clicked, this, [this] {
        if (!_procesando)
            emit botonPulsado();
    });
    cierre->addWidget(_boton);
    cierre->addStretch(1);
    _cuerpo->addWidget(_cierre);
}

void PanelCarrito::mostrar(const Carrito &carrito)
{
    _nivel->setVisible(carrito.nivel().has_value());
    if (carrito.nivel())
        _nivel->setText(carrito.nivel()->nombre);

    const QScrollBar *barraLineas = _zonaLineas->verticalScrollBar();
    const bool estabaAlFinal = barraLineas->value() >= barraLineas->maximum();
    const int posicionAntes = barraLineas->value();
    vaciarLayout(_columnaLineas);
    if (carrito.isEmpty()) {
        _columnaLineas->addWidget(
            new EmptyStateCard(u"Todavía no agregas productos."_s, Icono::puntoDeVenta, _lineas));
    }
    for (const CarritoItem &linea : carrito.lineas()) {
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

    // A line added at the end of a box that scrolls is shown, as a scan's result must be.
    const bool crecio = carrito.lineas().size() > _cantidadLineas;
    _cantidadLineas = carrito.lineas().size();
    if (_zonaLineas->maximumHeight() < QWIDGETSIZE_MAX) {
        _destinoLineas = crecio || estabaAlFinal ? std::numeric_limits<int>::max() : posicionAntes;
        QTimer::singleShot(0, _zonaLineas, [this] {
            QScrollBar *barra = _zonaLineas->verticalScrollBar();
            if (_destinoLineas >= 0)
                barra->setValue(std::min(_destinoLineas, barra->maximum()));
        });
    }
}

void PanelCarrito::establecerAltoLineas(int alto)
{
    _zonaLineas->setMinimumHeight(alto == QWIDGETSIZE_MAX ? 0 : alto);
    _zonaLineas->setMaximumHeight(alto);
}

void PanelCarrito::fijarCierreEn(QBoxLayout *destino)
{
    const bool aparte = destino != nullptr;
    // Apart, in one row: the totals on the left, the button on the right, the line above gone
    // (the strip draws its own edge).
    _filaCierre->setDirection(aparte ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    _filaCierre->setStretch(0, aparte ? 1 : 0);
    _filaCierre->setStretch(2, aparte ? 0 : 1);
    _filaCierre->setSpacing(aparte ? 24 : 12);
    _filaCierre->setAlignment(_boton, aparte ? Qt::AlignVCenter : Qt::Alignment());
    _divisor->setVisible(!aparte);
    // An empty cart hides the totals; apart, their room stays, so the button keeps its place.
    QSizePolicy politica = _totales->sizePolicy();
    politica.setRetainSizeWhenHidden(aparte);
    _totales->setSizePolicy(politica);
    _boton->setMinimumWidth(aparte ? 220 : 0);
    if (aparte) {
        destino->addWidget(_cierre);
    } else {
        _cuerpo->addWidget(_cierre);
    }
}

void PanelCarrito::mostrarTotales(const Carrito &carrito)
{
    const double sub = carrito.subtotal();
    const double descuento = carrito.descuento();
    _filaSubtotal->establecerMonto(sub);
    _filaDescuento->setVisible(descuento > 0);
    _filaDescuento->establecerMonto(-descuento);
    _filaTotal->establecerMonto(sub - descuento);
}

void PanelCarrito::establecerProcesando(bool procesando)
{
    _procesando = procesando;
    _boton->setText(_procesando ? u"Procesando..."_s : _textoBoton);
    _boton->setEnabled(!_procesando);
}

QList<CartItemCard *> PanelCarrito::tarjetas() const
{
    return widgetsDe<CartItemCard>(_columnaLineas);
}

} // namespace tvx
