/*
 * Loads the products that went unsold for the chosen number of days and draws them as cards, with
 * their count and total value in the toolbar. The constructor builds the toolbar and starts the
 * first load; picking a period changes _dias and starts another. cargar() writes the state
 * (_productos, _valorTotal, _error) and pintar() only reads it, once before the request and once
 * after the answer. The inherited _guardia numbers the loads, so an overtaken one leaves the state
 * alone.
 */
#include "pages/inventario/sin_movimiento_tab.h"

#include "core/services/inventario_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/ayuda_pagina.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/tema.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

QString SinMovimientoTab::textoAyuda()
{
    return u"Productos que no se han vendido en el periodo que elijas, como 30 días o 90 días. Te "
           "ayuda a detectar inventario estancado, dinero inmovilizado en piezas que no se mueven, "
           "para decidir si conviene promocionarlas, rebajarlas o dejar de reabastecerlas.\n\n"
           "A diferencia de la pestaña Movimientos, que muestra el detalle de cada entrada, salida "
           "y ajuste, aquí solo ves la lista de productos quietos y hace cuánto no se venden. Toca "
           "Ver movimientos en cualquiera para revisar su historial completo."_s;
}

SinMovimientoTab::SinMovimientoTab(QString companyId, InventarioService *servicio,
                                   VerMovimientos verMovimientos, QWidget *padre)
    : PestanaInventario(padre), _companyId(std::move(companyId)), _servicio(servicio),
      _verMovimientos(std::move(verMovimientos))
{
    setObjectName(u"sinMovimientoTab"_s);
    auto *barra = new QWidget;
    auto *fila = new QHBoxLayout(barra);
    fila->setContentsMargins(0, 0, 0, 0);
    auto *opciones = new QWidget;
    auto *flujo = new FlujoLayout(opciones, 10, 8);
    // The options take all the spare width (stretch 1), which keeps the figures at the right end
    // of the bar.
    fila->addWidget(opciones, 1);
    flujo->addWidget(botonAyuda(textoAyuda(), u"Sin movimiento"_s));
    flujo->addWidget(crearEtiqueta(u"Sin venta en los últimos:"_s));
    // Each value is a number of days and goes to the service as it is, so "6 meses" asks for 180.
    // The preselected index 2 is 90 días and has to agree with the initial value of _dias, since
    // the first load reads _dias and not the combo.
    _periodo = crearEleccion({{u"30 días"_s, 30},
                              {u"60 días"_s, 60},
                              {u"90 días"_s, 90},
                              {u"6 meses"_s, 180},
                              {u"1 año"_s, 365}},
                             2, [this](const QVariant &dias) {
                                 // _dias has to change before cargar(), which reads it when it
                                 // makes the request. The page position belonged to the previous
                                 // period's list, so it is reset too.
                                 _dias = dias.toLongLong();
                                 lote().reiniciar();
                                 lanzarSinEsperar(cargar());
                             });
    _periodo->setObjectName(u"periodo"_s);
    flujo->addWidget(_periodo);
    auto *cifras = new QWidget;
    auto *columna = new QVBoxLayout(cifras);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    _cantidad = crearEtiqueta(QString(), cifras);
    _cantidad->setObjectName(u"cantidad"_s);
    _cantidad->setAlignment(Qt::AlignRight);
    _cantidad->setWordWrap(false);
    columna->addWidget(_cantidad);
    _valor = crearEtiqueta(QString(), cifras);
    _valor->setObjectName(u"valorInmovilizado"_s);
    _valor->setAlignment(Qt::AlignRight);
    _valor->setWordWrap(false);
    _valor->setFont(fuente(tema::textoNormal, QFont::Bold));
    columna->addWidget(_valor);
    flujo->addWidget(crearIndicador());
    fila->addWidget(cifras);
    agregarArriba(barra);

    // This stays last: the coroutine runs inside the constructor until its first suspension, and
    // the pintar() it calls on the way uses _cantidad and _valor.
    lanzarSinEsperar(cargar());
}

QCoro::Task<> SinMovimientoTab::cargar()
{
    // The tab can be destroyed while the request is pending. After the await, self is tested
    // before _guardia because the guard is itself a member of the tab.
    QPointer<SinMovimientoTab> self(this);
    const int numero = _guardia.iniciar();
    // This is the tab's own optional text, which hides the base class's label of the same name;
    // pintarLista carries it over to that label.
    _error.reset();
    pintar();
    std::optional<QList<ProductoSinMovimiento>> productos;
    std::exception_ptr falla;
    try {
        productos = co_await _servicio->obtenerInventarioMuerto(_companyId, _dias);
    } catch (...) {
        // The failure is kept instead of handled here, so that one from an overtaken load is
        // dropped without changing the error text or being reported.
        falla = std::current_exception();
    }
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (productos) {
        _productos = std::move(*productos);
        // The total covers the whole list, not just the cards of the current page. When a load
        // fails, the previous list and total stay in place and the error line appears along with
        // them.
        _valorTotal = 0;
        for (const ProductoSinMovimiento &p : std::as_const(_productos))
            _valorTotal += p.valorInventario;
    } else {
        _error = errorDeCarga(falla);
    }
    pintar();
}

void SinMovimientoTab::pintar()
{
    const bool conLista = !_productos.isEmpty();
    // Both figures share this parent, so hiding it removes the count and the value together when
    // there is nothing to sum up.
    _cantidad->parentWidget()->setVisible(conLista);
    _cantidad->setText(formatearCantidad(_productos.size(), u"%1 producto"_s, u"%1 productos"_s));
    _valor->setText(u"Valor inmovilizado: %1"_s.arg(formatearMoneda(_valorTotal)));
    // The item type is spelled out because it can't be deduced from a lambda passed as a
    // std::function. While a load runs, the empty text says so, and the claim that nothing is idle
    // waits for the answer.
    pintarLista<ProductoSinMovimiento>(
        _error, _productos, [this](const ProductoSinMovimiento &p) { return _tarjeta(p); },
        cargando()
            ? u"Cargando..."_s
            : u"No hay inventario sin movimiento en %1 días 🎉"_s.arg(QString::number(_dias)));
}

// Builds one card: name and details on the left, value, stock and last sale on the right, the
// action below a line. It is created without a parent and handed to the list that asked for it.
QWidget *SinMovimientoTab::_tarjeta(const ProductoSinMovimiento &p)
{
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"tarjetaSinMovimiento"_s);
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(16, 12, 16, 8);
    columna->setSpacing(6);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);

    auto *izquierda = new QVBoxLayout;
    izquierda->setSpacing(4);
    auto *nombre = crearEtiqueta(p.nombre, tarjeta);
    nombre->setObjectName(u"nombre"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    // Limits the name to two lines plus 2 pixels: a line spacing of 17 gives 36. The font has to
    // be set first, as the metrics come from it.
    nombre->setMaximumHeight(nombre->fontMetrics().lineSpacing() * 2 + 2);
    izquierda->addWidget(nombre);
    // Only the fields that are present are joined, so no separator is left dangling: SKU A1, no
    // brand and category Filtros give "SKU: A1 · Filtros".
    QStringList partes;
    if (p.sku)
        partes << u"SKU: %1"_s.arg(*p.sku);
    if (p.marca)
        partes << *p.marca;
    if (p.categoria)
        partes << *p.categoria;
    auto *detalle = crearEtiqueta(partes.join(u" · "_s), tarjeta);
    detalle->setObjectName(u"detalle"_s);
    detalle->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(detalle, QColor(colores::gris));
    izquierda->addWidget(detalle);
    izquierda->addStretch(1);
    fila->addLayout(izquierda, 1);

    auto *derecha = new QVBoxLayout;
    derecha->setSpacing(2);
    auto *valor = crearEtiqueta(formatearMoneda(p.valorInventario), tarjeta);
    valor->setObjectName(u"valor"_s);
    valor->setFont(fuente(tema::textoNormal, QFont::Bold));
    valor->setAlignment(Qt::AlignRight);
    derecha->addWidget(valor);
    auto *existencias =
        crearEtiqueta(u"%1 uds · %2 días"_s.arg(formatearEntero(p.stockActual),
                                                QString::number(p.diasSinMovimiento)),
                      tarjeta);
    existencias->setObjectName(u"existencias"_s);
    existencias->setAlignment(Qt::AlignRight);
    existencias->setFont(fuente(tema::textoPequeno));
    derecha->addWidget(existencias);
    // A product may have no last sale at all, in which case the line says so instead of showing a
    // date.
    auto *ultima = crearEtiqueta(
        p.ultimaVenta ? u"Última: %1"_s.arg(formatearInstante(*p.ultimaVenta, u"dd/MM/yy"_s))
                      : u"Sin ventas registradas"_s,
        tarjeta);
    ultima->setObjectName(u"ultimaVenta"_s);
    ultima->setAlignment(Qt::AlignRight);
    ultima->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(ultima, QColor(colores::gris));
    derecha->addWidget(ultima);
    fila->addLayout(derecha);
    columna->addLayout(fila);

    columna->addWidget(divisor(tarjeta));
    auto *acciones = new QHBoxLayout;
    acciones->addStretch(1);
    auto *ver = crearBoton(u"Ver movimientos"_s, VarianteBoton::texto, tarjeta);
    ver->setObjectName(u"verMovimientos"_s);
    ver->setIcon(icono(Icono::historial, QColor(colores::primario)));
    // The id and name are copied into the lambda because p refers to an element of a list that the
    // next load replaces. The callback is tested since calling an empty std::function throws.
    connect(ver, &QPushButton::clicked, this, [this, id = p.idProducto, nombre = p.nombre] {
        if (_verMovimientos)
            _verMovimientos(id, nombre);
    });
    acciones->addWidget(ver);
    columna->addLayout(acciones);
    return tarjeta;
}

} // namespace tvx
