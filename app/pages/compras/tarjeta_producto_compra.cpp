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
    : QFrame(padre), _idProducto(producto.idProducto)
{
    marcarComoTarjeta(this);
    setCursor(Qt::PointingHandCursor);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 10, 14, 10);
    fila->setSpacing(10);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *arriba = new QHBoxLayout;
    arriba->setSpacing(8);
    auto *nombre = new EtiquetaRecortada(producto.nombre);
    nombre->setObjectName(u"nombre"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    arriba->addWidget(nombre, 1);
    if (ChipEstadoStock *chip = ChipEstadoStock::paraStock(producto.stockActual))
        arriba->addWidget(chip);
    textos->addLayout(arriba);
    auto *linea = new EtiquetaRecortada(detalle);
    linea->setObjectName(u"detalle"_s);
    linea->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(linea, QColor(colores::textoSecundario));
    textos->addWidget(linea);
    fila->addLayout(textos, 1);
    if (!precioDerecha.isEmpty()) {
        auto *precio = new QLabel(precioDerecha);
        precio->setObjectName(u"precio"_s);
        precio->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearEtiqueta(precio, QColor(colores::exito));
        fila->addWidget(precio);
    }
}

void TarjetaProductoCompra::mouseReleaseEvent(QMouseEvent *evento)
{
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint()))
        emit elegida();
    QFrame::mouseReleaseEvent(evento);
}

} // namespace tvx
