/*
 * Shows purchases as expandable cards, one page at a time, or a message when there are none. The
 * widget holds the purchases while the paged list holds the position in them. New data and page
 * changes both end in _pintar(), which draws the current page again from the stored purchases. The
 * card and its product summary are built by static methods that depend on nothing but the purchase
 * passed in.
 */
#include "pages/compras/historial_compras.h"

#include "core/utils/formato.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

HistorialCompras::HistorialCompras(QWidget *padre) : QWidget(padre)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    _vacio = crearEtiqueta(u"Sin compras registradas"_s);
    _vacio->setObjectName(u"vacio"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    raiz->addWidget(_vacio, 1);

    // The callback needs both _vacio and _lista, so the first drawing is the explicit call below,
    // made once both are set.
    _lista = new ListaPaginada([this] { _pintar(); });
    raiz->addWidget(_lista, 1);
    _pintar();
}

void HistorialCompras::establecer(QList<Compra> compras)
{
    _compras = std::move(compras);
    // The reset comes before the drawing; otherwise the new purchases could open on the page
    // reached in the old ones.
    _lista->lote().reiniciar();
    _pintar();
}

ControlPaginacion *HistorialCompras::paginacion() const
{
    return _lista->paginacion();
}

void HistorialCompras::_pintar()
{
    _vacio->setVisible(_compras.isEmpty());
    _lista->setVisible(!_compras.isEmpty());
    // The static method is passed as the card builder. The result replaces _tarjetas, so
    // tarjetas() follows the page on screen.
    _tarjetas = _lista->mostrarPagina(_compras, &HistorialCompras::tarjetaCompra);
}

QString HistorialCompras::formatearProductosComprados(const QList<DetalleCompra> &detalles)
{
    if (detalles.isEmpty())
        return u"Sin detalle de productos"_s;
    QStringList partes;
    // Lines are not merged: a product bought on two lines is named twice, in line order.
    for (const DetalleCompra &d : detalles)
        partes.append(formatearEntero(d.cantidad) + u"x "_s + d.nombreProducto);
    return partes.join(u", "_s);
}

// Builds two separate widgets, a heading and a body with the details, and hands both to the
// expandable card. A missing folio shows as a dash.
TarjetaDesplegable *HistorialCompras::tarjetaCompra(const Compra &compra)
{
    auto *encabezado = new QWidget;
    auto *fila = new QHBoxLayout(encabezado);
    fila->setContentsMargins(0, 0, 0, 0);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *titulo = new EtiquetaRecortada(compra.folio.value_or(u"—"_s));
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoNormal, QFont::Bold));
    textos->addWidget(titulo);
    auto *resumen = new EtiquetaLineas(formatearProductosComprados(compra.detalles), 2);
    resumen->setObjectName(u"resumen"_s);
    resumen->setFont(fuente(tema::textoPequeno));
    textos->addWidget(resumen);
    auto *fecha = crearEtiqueta(
        formatearInstante(compra.fechaCompra.value_or(QDateTime()), u"dd/MM/yy HH:mm"_s));
    fecha->setObjectName(u"fecha"_s);
    fecha->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(fecha, QColor(colores::textoSecundario));
    textos->addWidget(fecha);
    // The stretch gives spare width to the texts, which keeps the total at the right edge at its
    // own width.
    fila->addLayout(textos, 1);
    // This is the purchase's stored total, not a sum of its lines.
    auto *total = new QLabel(formatearMoneda(compra.total));
    total->setObjectName(u"total"_s);
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(total, QColor(colores::exito));
    fila->addWidget(total);

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    // Without a reference the body starts directly with the product lines.
    if (compra.referencia) {
        auto *referencia = crearEtiqueta(u"Ref: %1"_s.arg(*compra.referencia));
        referencia->setObjectName(u"referencia"_s);
        columna->addWidget(referencia);
    }
    for (const DetalleCompra &d : compra.detalles) {
        auto *renglon = new QHBoxLayout;
        auto *nombre = new EtiquetaRecortada(d.nombreProducto);
        nombre->setObjectName(u"producto"_s);
        renglon->addWidget(nombre, 1);
        // The three figures are shown as stored, in the form 2 × 50 = 100; the subtotal is not
        // multiplied out here.
        auto *cuenta = new QLabel(formatearEntero(d.cantidad) + u" × "_s +
                                  formatearMoneda(d.costoUnitario) + u" = "_s +
                                  formatearMoneda(d.subtotal));
        cuenta->setObjectName(u"cuenta"_s);
        renglon->addWidget(cuenta);
        columna->addLayout(renglon);
    }
    return new TarjetaDesplegable(encabezado, cuerpo);
}

} // namespace tvx
