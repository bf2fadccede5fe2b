#include "pages/compras/historial_compras.h"

#include "core/utils/formato.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/tarjeta_desplegable.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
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

    _desplazable = new QScrollArea;
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->setSpacing(10);
    _lista = new QVBoxLayout;
    _lista->setSpacing(10);
    columna->addLayout(_lista);
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _mover(false); }, [this] { _mover(true); });
    columna->addWidget(_paginacion);
    columna->addStretch(1);
    _desplazable->setWidget(contenido);
    raiz->addWidget(_desplazable, 1);
    _pintar();
}

void HistorialCompras::establecer(QList<Compra> compras)
{
    _compras = std::move(compras);
    _lote.reiniciar();
    _pintar();
}

void HistorialCompras::_mover(bool adelante)
{
    adelante ? _lote.avanzar() : _lote.retroceder();
    _pintar();
    desplazarArriba(_desplazable);
}

void HistorialCompras::_pintar()
{
    vaciarLayout(_lista);
    _tarjetas.clear();
    _vacio->setVisible(_compras.isEmpty());
    _desplazable->setVisible(!_compras.isEmpty());
    const PaginaVisible<Compra> pagina = _lote.paginar(_compras);
    for (const Compra &compra : pagina.items) {
        TarjetaDesplegable *tarjeta = tarjetaCompra(compra);
        _lista->addWidget(tarjeta);
        _tarjetas.append(tarjeta);
    }
    _paginacion->actualizar(pagina, _compras.size());
}

QString HistorialCompras::formatearProductosComprados(const QList<DetalleCompra> &detalles)
{
    if (detalles.isEmpty())
        return u"Sin detalle de productos"_s;
    QStringList partes;
    for (const DetalleCompra &d : detalles)
        partes.append(formatearEntero(d.cantidad) + u"x "_s + d.nombreProducto);
    return partes.join(u", "_s);
}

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
    fila->addLayout(textos, 1);
    auto *total = new QLabel(formatearMoneda(compra.total));
    total->setObjectName(u"total"_s);
    total->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(total, QColor(colores::exito));
    fila->addWidget(total);

    auto *cuerpo = new QWidget;
    auto *columna = new QVBoxLayout(cuerpo);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(6);
    if (compra.referencia) {
        auto *referencia = crearEtiqueta(u"Ref: "_s + *compra.referencia);
        referencia->setObjectName(u"referencia"_s);
        columna->addWidget(referencia);
    }
    for (const DetalleCompra &d : compra.detalles) {
        auto *renglon = new QHBoxLayout;
        auto *nombre = new EtiquetaRecortada(d.nombreProducto);
        nombre->setObjectName(u"producto"_s);
        renglon->addWidget(nombre, 1);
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
