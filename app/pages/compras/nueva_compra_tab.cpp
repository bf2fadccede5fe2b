/*
 * Joins a searchable, paged product list with a purchase form, and keeps the lines being bought.
 * Choosing a product changes _lineas and rebuilds the line cards, while editing inside a card
 * changes its line in place and refreshes only the amounts, so the field in use survives. Cards,
 * subtotal labels and lines share one order, and the checks and totals pair them by index. The
 * register button only emits a signal: whoever receives it has to call validar() and read the form
 * through the getters.
 */
#include "pages/compras/nueva_compra_tab.h"

#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/cuerpo_dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/compras/campo_de_linea.h"
#include "pages/compras/tarjeta_producto_compra.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

QFrame *divisor()
{
    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setFixedHeight(1);
    return linea;
}

// A product without a brand leaves the first part empty. The three values go into one arg() call,
// so a percent sign followed by a digit in a brand is not taken for a placeholder.
QString detalleProducto(const Producto &p)
{
    return u"%1 · Stock: %2 · Costo: %3"_s.arg(p.marca.value_or(QString()),
                                               formatearEntero(p.stockActual),
                                               formatearMoneda(p.precioCompra));
}

} // namespace

NuevaCompraTab::NuevaCompraTab(QWidget *padre)
    : QWidget(padre),
      _tarjetas(
          [this](int lugar) {
              // The card starts blank; the second function fills it, and can fill it again with
              // another product.
              auto *tarjeta = new TarjetaProductoCompra({}, {});
              // The card is bound again as the list changes: it adds what it shows now.
              connect(tarjeta, &TarjetaProductoCompra::elegida, this, [this, lugar] {
                  // The slot number is captured rather than a product, and the product is held in
                  // a local so that it stays valid while the line is added.
                  const Producto producto = _tarjetas.item(lugar);
                  agregarProducto(producto);
              });
              return tarjeta;
          },
          [](QWidget *tarjeta, const Producto &producto) {
              // The cast holds because the function above creates no other kind of card.
              static_cast<TarjetaProductoCompra *>(tarjeta)->establecer(
                  producto, detalleProducto(producto), formatearMoneda(producto.precioVenta));
          })
{
    _reparto = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _reparto->setContentsMargins(0, 0, 0, 0);
    _reparto->setSpacing(16);

    _panelLista = new QWidget;
    auto *columnaLista = new QVBoxLayout(_panelLista);
    columnaLista->setContentsMargins(0, 0, 0, 0);
    columnaLista->setSpacing(10);
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(u"buscarProducto"_s);
    _busqueda->setPlaceholderText(u"Buscar producto..."_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    // textChanged also fires when code sets the text, so the list follows either way. The handler
    // uses _listaProductos, created just below, so the text must not change before that.
    connect(_busqueda, &QLineEdit::textChanged, this, [this](const QString &texto) {
        _consulta = texto.trimmed();
        _listaProductos->lote().reiniciar();
        _pintarLista();
    });
    columnaLista->addWidget(_busqueda);
    _listaProductos = new ListaPaginada([this] { _pintarLista(); });
    columnaLista->addWidget(_listaProductos, 1);
    _reparto->addWidget(_panelLista, 1);

    _panelFormulario = new QScrollArea;
    _panelFormulario->setObjectName(u"formularioCompra"_s);
    _panelFormulario->setWidgetResizable(true);
    _panelFormulario->setFrameShape(QFrame::NoFrame);
    _panelFormulario->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *formulario = new QWidget;
    _formulario = new QVBoxLayout(formulario);
    _formulario->setContentsMargins(0, 0, 8, 0);
    _formulario->setSpacing(10);
    // The first call appends the supplier field, so its place here decides its place in the form;
    // later calls swap it where it stands. Its check reads _cxp, which does not exist yet, so it
    // must not run until the constructor has gone further.
    _armarProveedores();

    _referencia = new CampoTexto({.etiqueta = u"Referencia / Nº Factura proveedor"_s});
    _referencia->setObjectName(u"referencia"_s);
    _formulario->addWidget(_referencia);

    _cxp = new QCheckBox(u"Generar CxP"_s);
    _cxp->setObjectName(u"generarCxp"_s);
    _formulario->addWidget(_cxp);
    auto *subtitulo = crearEtiqueta(u"CxP son las Cuentas por pagar."_s);
    subtitulo->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(subtitulo, QColor(colores::textoSecundario));
    _formulario->addWidget(subtitulo);

    _dias = new CampoTexto({.texto = u"30"_s,
                            .etiqueta = u"Días crédito"_s,
                            .requerido = true,
                            .teclado = Qt::ImhDigitsOnly,
                            .validacionExtra = [](const QString &texto) -> std::optional<QString> {
                                // Days go through the same reader as line quantities, so both
                                // accept the same texts.
                                if (CompraLine::leerCantidad(texto))
                                    return std::nullopt;
                                return u"Escribe un número de días válido."_s;
                            },
                            .alCambiar = [this](const QString &texto) {
                                bool ok = false;
                                const qint64 dias = texto.trimmed().toLongLong(&ok);
                                // Text that is not a whole number brings back 30 instead of
                                // keeping the last good value: 45 gives 45, and clearing the field
                                // then gives 30.
                                _diasCredito = ok ? dias : 30;
                            }});
    _dias->setObjectName(u"diasCredito"_s);
    // toggled fires only on a change, so the field is hidden by hand to match the box, which
    // starts unchecked.
    _dias->hide();
    _formulario->addWidget(_dias);
    connect(_cxp, &QCheckBox::toggled, _dias, &QWidget::setVisible);

    _formulario->addWidget(divisor());
    _sinLineas = crearEtiqueta(u"Toca un producto para agregar"_s);
    _sinLineas->setObjectName(u"sinLineas"_s);
    _sinLineas->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_sinLineas, QColor(colores::textoSecundario));
    _formulario->addWidget(_sinLineas);
    // The line cards have a layout of their own, so that emptying it leaves the rest of the form
    // in place.
    _zonaLineas = new QVBoxLayout;
    _zonaLineas->setSpacing(10);
    _formulario->addLayout(_zonaLineas);

    // Total and button share one widget, so both disappear together while there are no lines.
    _pie = new QWidget;
    auto *columnaPie = new QVBoxLayout(_pie);
    columnaPie->setContentsMargins(0, 0, 0, 0);
    columnaPie->setSpacing(10);
    columnaPie->addWidget(divisor());
    auto *filaTotal = new QHBoxLayout;
    auto *rotulo = new QLabel(u"TOTAL:"_s);
    rotulo->setFont(fuente(tema::textoGrande, QFont::Bold));
    filaTotal->addWidget(rotulo);
    filaTotal->addStretch(1);
    _total = new QLabel;
    _total->setObjectName(u"total"_s);
    _total->setFont(fuente(tema::textoTitulo, QFont::Bold));
    colorearEtiqueta(_total, QColor(colores::exito));
    filaTotal->addWidget(_total);
    columnaPie->addLayout(filaTotal);
    _registrar = crearBoton(u"Registrar compra"_s);
    _registrar->setObjectName(u"registrarCompra"_s);
    _registrar->setIcon(icono(Icono::exito, QColor(colores::blanco)));
    colorearBoton(_registrar, colores::exito);
    // Clicks are dropped while a purchase is being registered, so one purchase does not ask to be
    // sent twice.
    connect(_registrar, &QPushButton::clicked, this, [this] {
        if (!_registrando)
            emit registrarPedido();
    });
    columnaPie->addWidget(_registrar);
    _formulario->addWidget(_pie);
    _formulario->addStretch(1);
    _panelFormulario->setWidget(formulario);
    _reparto->addWidget(_panelFormulario);

    // These calls set the starting state and use the panels, lists and labels created above, so
    // they have to stay last.
    _acomodar();
    _pintarLista();
    _pintarLineas();
}

// Builds a new dropdown from the current suppliers, with the chosen one selected, and puts it in
// place of the old one. A pointer taken earlier from proveedor() must not be used after this.
void NuevaCompraTab::_armarProveedores()
{
    // The empty id stands for no supplier, and is also what the field starts with when nothing is
    // chosen.
    QList<EntradaDropdown<QString>> entradas{{QString(), u"Sin proveedor"_s}};
    for (const Proveedor &p : std::as_const(_proveedores))
        entradas.append({p.idProveedor, p.nombre});
    auto *nuevo = new CampoDropdown<QString>(
        _idProveedor.value_or(QString()), u"Proveedor"_s, false, {}, std::move(entradas),
        [this](const std::optional<QString> &id) {
            // The empty id is turned back into no value, so the payable check and idProveedor()
            // need to test only one form of absence.
            _idProveedor = id && !id->isEmpty() ? id : std::nullopt;
        });
    nuevo->setObjectName(u"proveedor"_s);
    // A payable is owed to someone: the server would refuse it only after the purchase is sent.
    nuevo->establecerValidacionExtra([this]() -> std::optional<QString> {
        if (_cxp->isChecked() && !_idProveedor)
            return u"Elige un proveedor para generar la CxP."_s;
        return std::nullopt;
    });
    if (_proveedor) {
        // replaceWidget() hands back the old layout item, which the caller must delete, but leaves
        // the old widget alive. That one goes through deleteLater(), in case one of its own events
        // is still running.
        delete _formulario->replaceWidget(_proveedor, nuevo);
        _proveedor->deleteLater();
    } else {
        _formulario->addWidget(nuevo);
    }
    _proveedor = nuevo;
}

void NuevaCompraTab::establecerDatos(CatalogoCompras catalogo, QList<Proveedor> proveedores)
{
    _catalogo = std::move(catalogo);
    _proveedores = std::move(proveedores);
    // A chosen supplier that is gone from the new list is dropped before the dropdown is rebuilt,
    // since the rebuild selects whatever _idProveedor holds. The purchase lines are not touched.
    if (_idProveedor) {
        const bool sigue =
            std::any_of(_proveedores.cbegin(), _proveedores.cend(),
                        [this](const Proveedor &p) { return p.idProveedor == *_idProveedor; });
        if (!sigue)
            _idProveedor.reset();
    }
    _armarProveedores();
    _pintarLista();
}

ControlPaginacion *NuevaCompraTab::paginacion() const
{
    return _listaProductos->paginacion();
}

// The search gives positions in the catalogue, paginar() cuts out the current page and
// itemsDePagina() turns those positions into products. The last argument counts all matches, not
// the cards shown: with 45 matches, the third page has 5 cards but the total stays 45.
void NuevaCompraTab::_pintarLista()
{
    const QList<qsizetype> indices = _catalogo.buscar(_consulta);
    _listaProductos->mostrarPagina(
        _tarjetas,
        itemsDePagina(_listaProductos->lote().paginar(indices), _catalogo.productos()),
        indices.size());
}

QList<TarjetaProductoCompra *> NuevaCompraTab::tarjetas() const
{
    QList<TarjetaProductoCompra *> tarjetas;
    for (QWidget *tarjeta : _tarjetas.enUso())
        tarjetas.append(static_cast<TarjetaProductoCompra *>(tarjeta));
    return tarjetas;
}

void NuevaCompraTab::agregarProducto(const Producto &producto)
{
    CompraLine::agregar(_lineas, producto);
    // A full rebuild, not just new totals, because the set of lines may have changed and each line
    // needs its card.
    _pintarLineas();
}

QList<QWidget *> NuevaCompraTab::tarjetasLinea() const
{
    return widgetsDe<QWidget>(_zonaLineas);
}

// Rebuilds every line card from _lineas. Fields are recreated, so this is for added or removed
// lines; calling it on a keystroke would take away the field being typed in.
void NuevaCompraTab::_pintarLineas()
{
    vaciarLayout(_zonaLineas);
    // These labels belong to the cards just removed. Left in the list, they would receive the
    // texts meant for the new cards, whose labels _tarjetaLinea() appends in line order.
    _subtotales.clear();
    for (qsizetype i = 0; i < _lineas.size(); ++i)
        _zonaLineas->addWidget(_tarjetaLinea(i));
    _sinLineas->setVisible(_lineas.isEmpty());
    _pie->setVisible(!_lineas.isEmpty());
    // This comes last because the new subtotal labels are still blank.
    _actualizarTotales();
}

void NuevaCompraTab::_actualizarTotales()
{
    // The loop stops at the shorter list, so a label without a line, or a line without a label, is
    // never indexed.
    for (qsizetype i = 0; i < _subtotales.size() && i < _lineas.size(); ++i)
        _subtotales.at(i)->setText(
            u"Subtotal: %1"_s.arg(formatearMoneda(_lineas.at(i).subtotal())));
    _total->setText(formatearMoneda(totalLineas(_lineas)));
}

// Builds the card for one line and appends its subtotal label to _subtotales, so it must be called
// once per line, in order. The reference to the line serves only while building: handlers run
// later, when the list may have moved its contents.
QWidget *NuevaCompraTab::_tarjetaLinea(qsizetype indice)
{
    const CompraLine &linea = _lineas.at(indice);
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"lineaCompra"_s);
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(14, 10, 14, 12);
    columna->setSpacing(8);

    auto *arriba = new QHBoxLayout;
    auto *nombre = new EtiquetaRecortada(linea.producto().nombre);
    nombre->setObjectName(u"nombre"_s);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    arriba->addWidget(nombre, 1);
    auto *quitar = new QToolButton;
    quitar->setObjectName(u"quitar"_s);
    quitar->setIcon(icono(Icono::cerrar, QColor(colores::error)));
    quitar->setToolTip(u"Quitar"_s);
    const QString id = linea.producto().idProducto;
    // Handlers look the line up by product id because positions shift: after removing the first of
    // A, B and C, B moves from 1 to 0. A negative result means the line is gone, and the handler
    // does nothing.
    auto indiceDe = [this, id] { return CompraLine::indiceDe(_lineas, id); };
    connect(quitar, &QToolButton::clicked, this, [this, indiceDe] {
        const qsizetype i = indiceDe();
        if (i < 0)
            return;
        _lineas.removeAt(i);
        // This removes the card that holds the clicked button, so nothing from the card may be
        // used afterwards.
        _pintarLineas();
    });
    arriba->addWidget(quitar);
    columna->addLayout(arriba);

    auto *paso = new QHBoxLayout;
    paso->setSpacing(6);
    auto *menos = new QToolButton;
    menos->setObjectName(u"menos"_s);
    menos->setText(u"−"_s);
    auto *cantidad = new QLineEdit(linea.textoCantidad);
    cantidad->setObjectName(u"cantidad"_s);
    cantidad->setAlignment(Qt::AlignCenter);
    cantidad->setInputMethodHints(Qt::ImhDigitsOnly);
    cantidad->setFixedWidth(72);
    auto *mas = new QToolButton;
    mas->setObjectName(u"mas"_s);
    mas->setText(u"+"_s);
    paso->addWidget(menos);
    paso->addWidget(cantidad);
    paso->addWidget(mas);
    paso->addStretch(1);
    columna->addLayout(paso);
    auto *errorCantidad = crearEtiqueta(QString());
    errorCantidad->setObjectName(u"errorCantidad"_s);
    errorCantidad->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(errorCantidad, QColor(colores::error));
    errorCantidad->hide();
    columna->addWidget(errorCantidad);
    // textEdited fires for typing but not for setText(), so the step buttons below do not come
    // back through here. The text is stored as typed, even if unreadable, so that validar() can
    // judge it later.
    connect(cantidad, &QLineEdit::textEdited, this, [this, indiceDe](const QString &texto) {
        const qsizetype i = indiceDe();
        if (i < 0)
            return;
        _lineas[i].textoCantidad = texto;
        _actualizarTotales();
    });
    // Shared by both step buttons. A step that would go under 1 is ignored: at 1, minus does
    // nothing and plus gives 2.
    auto pasar = [this, indiceDe, cantidad](int delta) {
        const qsizetype i = indiceDe();
        if (i < 0)
            return;
        const qint64 actual = _lineas.at(i).cantidad();
        if (actual + delta < 1)
            return;
        _lineas[i].establecerCantidad(actual + delta);
        // The field takes its text back from the line, so that what is shown and what is stored
        // stay the same.
        cantidad->setText(_lineas.at(i).textoCantidad);
        _actualizarTotales();
    };
    connect(menos, &QToolButton::clicked, this, [pasar] { pasar(-1); });
    connect(mas, &QToolButton::clicked, this, [pasar] { pasar(1); });

    auto *campos = new QHBoxLayout;
    campos->setSpacing(10);
    const auto redibujar = [this] { _actualizarTotales(); };
    // The field is given the list, the product id and the text member to edit, not a reference to
    // the line, which would dangle once the list changes. After an edit, redibujar refreshes the
    // amounts without rebuilding the card.
    auto *costo = campoDeLinea(&_lineas, id, &CompraLine::textoCosto,
                               {.etiqueta = u"Costo unit."_s,
                                .requerido = true,
                                .teclado = Qt::ImhFormattedNumbersOnly,
                                .validacionExtra = &CompraLine::errorCosto},
                               redibujar);
    costo->setObjectName(u"costo"_s);
    auto *precio = campoDeLinea(&_lineas, id, &CompraLine::textoPrecio,
                                {.etiqueta = u"P. venta"_s,
                                 .requerido = true,
                                 .teclado = Qt::ImhFormattedNumbersOnly,
                                 .validacionExtra = &CompraLine::errorPrecio},
                                redibujar);
    precio->setObjectName(u"precio"_s);
    campos->addWidget(costo, 1);
    campos->addWidget(precio, 1);
    columna->addLayout(campos);

    auto *subtotal = new QLabel;
    subtotal->setObjectName(u"subtotal"_s);
    subtotal->setAlignment(Qt::AlignRight);
    colorearEtiqueta(subtotal, QColor(colores::exito));
    columna->addWidget(subtotal);
    // The label has no text yet; _actualizarTotales() fills it by its position in this list.
    _subtotales.append(subtotal);
    return tarjeta;
}

// Runs every check that applies without stopping at the first failure, so all the errors show at
// once, and returns true only if none failed. With no lines the loop checks nothing, but then the
// register button is hidden.
bool NuevaCompraTab::validar()
{
    // The first field that fails is scrolled into view: the button is far below the supplier.
    QWidget *primero = nullptr;
    const auto fallo = [&primero](QWidget *campo) {
        if (!primero)
            primero = campo;
    };
    // A field's validar() reports an error, so a true result here means failure, the opposite of
    // this method's own result.
    if (_proveedor->validar())
        fallo(_proveedor);
    // The days count only for a payable; with the box unchecked the field is hidden, and an error
    // in it would block the form unseen.
    if (_cxp->isChecked() && _dias->validar())
        fallo(_dias);
    const QList<QWidget *> tarjetas = tarjetasLinea();
    for (qsizetype i = 0; i < tarjetas.size() && i < _lineas.size(); ++i) {
        QWidget *tarjeta = tarjetas.at(i);
        // The label is found by the object name given in _tarjetaLinea(); changing the name in one
        // place only would make this null and crash on the next use.
        auto *error = tarjeta->findChild<QLabel *>(u"errorCantidad"_s);
        const std::optional<QString> cantidad =
            CompraLine::errorCantidad(_lineas.at(i).textoCantidad);
        // Text and visibility are set on every pass, so an error from an earlier check goes away
        // once the quantity is right.
        error->setText(cantidad.value_or(QString()));
        error->setVisible(cantidad.has_value());
        if (cantidad)
            fallo(error);
        // This reaches the cost and price fields of the card; the quantity is a plain QLineEdit
        // and is checked above.
        for (CampoTexto *campo : tarjeta->findChildren<CampoTexto *>())
            if (campo->validar())
                fallo(campo);
    }
    if (primero)
        llevarALaVista(primero);
    return !primero;
}

std::optional<QString> NuevaCompraTab::referencia() const
{
    const QString texto = _referencia->texto().trimmed();
    // A reference made only of spaces counts as none.
    if (texto.isEmpty())
        return std::nullopt;
    return texto;
}

bool NuevaCompraTab::generarCxp() const
{
    return _cxp->isChecked();
}

void NuevaCompraTab::establecerRegistrando(bool registrando)
{
    // The flag alone stops the click handler, whatever the button looks like meanwhile.
    _registrando = registrando;
    botonEnCurso(_registrar, registrando, u"Registrar compra"_s, u"Registrando..."_s);
}

void NuevaCompraTab::limpiarTrasRegistro()
{
    _referencia->establecerTexto(QString());
    _lineas.clear();
    // Unchecking also hides the days field, through the toggled connection.
    _cxp->setChecked(false);
    _pintarLineas();
}

void NuevaCompraTab::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    _acomodar();
}

// Puts the panels side by side from 800 pixels of width and stacks them below that: 800 is side by
// side, 799 is stacked. It runs on every resize, so it returns early unless the arrangement
// changes.
void NuevaCompraTab::_acomodar()
{
    const bool lado = width() >= anchoLado;
    // _ladoALado starts as true, so without _acomodado a first call in a wide window would return
    // before setting any size.
    if (_acomodado && lado == _ladoALado)
        return;
    _acomodado = true;
    _ladoALado = lado;
    _reparto->setDirection(lado ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (lado) {
        // setFixedHeight() in the other branch sets both minimum and maximum, so both have to be
        // released here; the form's width is released the same way below.
        _panelLista->setMinimumHeight(0);
        _panelLista->setMaximumHeight(QWIDGETSIZE_MAX);
        _panelFormulario->setFixedWidth(380);
        // Index 0 is the list and 1 the form, in the order they were added. Here the list takes
        // the spare width beside a form of fixed width.
        _reparto->setStretch(0, 1);
        _reparto->setStretch(1, 0);
    } else {
        _panelLista->setFixedHeight(360);
        _panelFormulario->setMinimumWidth(0);
        _panelFormulario->setMaximumWidth(QWIDGETSIZE_MAX);
        // When stacked, the list keeps its fixed height and the form takes the rest.
        _reparto->setStretch(0, 0);
        _reparto->setStretch(1, 1);
    }
}

} // namespace tvx
