/*
 * Lets the user assemble a purchase order in memory and sends it once it passes the checks.
 * _lineas is the source for everything shown about the order: the cards are rebuilt from it, the
 * fields on them are bound to it by product id, and the total is computed from it. Typing in the
 * search box repaints the result rows, and choosing a row adds a line and clears the search.
 * Accepting runs crear, which validates, takes a snapshot of the data and hands it to the base
 * dialog as the save operation.
 */
#include "pages/compras/dialogo_nueva_orden.h"

#include "core/network/resultado_escritura.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/caja_aviso.h"
#include "core/widgets/campo_dropdown.h"
#include "core/widgets/campo_texto.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/compras/campo_de_linea.h"
#include "pages/compras/compras_service.h"
#include "pages/compras/tarjeta_producto_compra.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Awaits the write and drops the created record, since the dialog needs just the outcome. The
// arguments are owned by this coroutine's frame, but servicio is a plain pointer and must outlive
// the request.
QCoro::Task<> enviarOrden(ComprasService *servicio, QString idEmpresa, QString idProveedor,
                          std::optional<QString> referencia, QList<LineaCompraNueva> lineas)
{
    co_await escrituraHecha(servicio->crearOrden(std::move(idEmpresa), std::move(idProveedor),
                                                 std::move(referencia), std::move(lineas)));
}

// The cost has to be strictly positive: 0 is refused with the same message as text that
// leerDecimal cannot read.
std::optional<QString> errorCostoOrden(const QString &texto)
{
    const std::optional<double> costo = CompraLine::leerDecimal(texto);
    if (costo && *costo > 0)
        return std::nullopt;
    return u"Costo inválido."_s;
}

} // namespace

DialogoNuevaOrden::DialogoNuevaOrden(QString companyId, ComprasService *servicio,
                                     CatalogoCompras catalogo, QList<Proveedor> proveedores,
                                     QWidget *padre)
    : DialogoGuardado(u"Nueva orden de compra"_s, u"Crear orden"_s, 560, padre),
      _companyId(std::move(companyId)), _servicio(servicio), _catalogo(std::move(catalogo)),
      _resultados(
          [this](int lugar) {
              auto *fila = new TarjetaProductoCompra({}, {});
              // The row is bound again as the search changes: it adds what it shows now.
              connect(fila, &TarjetaProductoCompra::elegida, this, [this, lugar] {
                  // A copy, because agregar clears the search, which binds the rows to an empty
                  // list while this slot is still running.
                  const Producto producto = _resultados.item(lugar);
                  agregar(producto);
              });
              return fila;
          },
          [](QWidget *fila, const Producto &p) {
              static_cast<TarjetaProductoCompra *>(fila)->establecer(
                  p, u"Stock: %1 · Costo actual: %2"_s.arg(formatearEntero(p.stockActual),
                                                           formatearMoneda(p.precioCompra)));
          })
{
    setObjectName(u"dialogoNuevaOrden"_s);
    QList<EntradaDropdown<QString>> entradas;
    for (const Proveedor &p : std::as_const(proveedores))
        entradas.append({p.idProveedor, p.nombre});
    // Starts with no supplier chosen. The callback mirrors each selection into _idProveedor, which
    // is what crear reads instead of asking the widget.
    _proveedor = new CampoDropdown<QString>(std::nullopt, u"Proveedor"_s, true, {},
                                            std::move(entradas),
                                            [this](const std::optional<QString> &id) {
                                                _idProveedor = id;
                                            });
    _proveedor->setObjectName(u"proveedor"_s);
    contenido()->addWidget(_proveedor);

    _referencia = new CampoTexto(
        {.etiqueta = u"Referencia"_s, .ayuda = u"Ej. número de cotización del proveedor."_s});
    _referencia->setObjectName(u"referencia"_s);
    contenido()->addWidget(_referencia);

    auto *rotulo = new QLabel(u"Buscar producto"_s);
    contenido()->addWidget(rotulo);
    _busqueda = new QLineEdit;
    _busqueda->setObjectName(u"buscarProducto"_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    // textChanged also fires for changes made by code, so the clear() in agregar empties the
    // results without a call of its own.
    connect(_busqueda, &QLineEdit::textChanged, this, &DialogoNuevaOrden::_pintarResultados);
    contenido()->addWidget(_busqueda);

    _zonaResultados = new QScrollArea;
    _zonaResultados->setObjectName(u"resultados"_s);
    _zonaResultados->setWidgetResizable(true);
    _zonaResultados->setFrameShape(QFrame::NoFrame);
    _zonaResultados->setMaximumHeight(180);
    auto *listado = new QWidget;
    _listaResultados = new QVBoxLayout(listado);
    _listaResultados->setContentsMargins(0, 0, 8, 0);
    _listaResultados->setSpacing(6);
    _zonaResultados->setWidget(listado);
    _zonaResultados->hide();
    contenido()->addWidget(_zonaResultados);

    _sinLineas = crearEtiqueta(u"Agrega productos a la orden"_s);
    _sinLineas->setObjectName(u"sinLineas"_s);
    colorearEtiqueta(_sinLineas, QColor(colores::textoSecundario));
    contenido()->addWidget(_sinLineas);
    _zonaLineas = new QVBoxLayout;
    _zonaLineas->setSpacing(8);
    contenido()->addLayout(_zonaLineas);
    _total = new QLabel;
    _total->setObjectName(u"total"_s);
    _total->setAlignment(Qt::AlignRight);
    _total->setFont(fuente(tema::textoNormal, QFont::Bold));
    contenido()->addWidget(_total);

    // Removes every connection from the button's clicked signal to this dialog before adding the
    // one to crear, so a click cannot reach a send that bypasses the checks here. In the reverse
    // order the disconnect would remove crear as well.
    disconnect(botonAceptar(), &QPushButton::clicked, this, nullptr);
    connect(botonAceptar(), &QPushButton::clicked, this, &DialogoNuevaOrden::crear);
    // Comes last because it uses the lines layout, the empty notice and the total label; it puts
    // them in their state for an order without lines.
    _pintarLineas();
}

// Blank text finds nothing, so the area hides instead of listing the whole catalogue. Otherwise
// the first matches are kept in the order buscar returns them: 20 matches give 8 rows, 3 give 3.
void DialogoNuevaOrden::_pintarResultados()
{
    QList<Producto> encontrados;
    const QString texto = _busqueda->text();
    if (!texto.trimmed().isEmpty()) {
        const QList<qsizetype> indices = _catalogo.buscar(texto);
        for (qsizetype n = 0; n < indices.size() && n < maximoResultados; ++n)
            encontrados.append(_catalogo.productos().at(indices.at(n)));
    }
    _resultados.enlazar(_listaResultados, encontrados);
    _zonaResultados->setVisible(!encontrados.isEmpty());
}

QList<TarjetaProductoCompra *> DialogoNuevaOrden::resultados() const
{
    QList<TarjetaProductoCompra *> filas;
    for (QWidget *fila : _resultados.enUso())
        filas.append(static_cast<TarjetaProductoCompra *>(fila));
    return filas;
}

// The search is cleared last: that triggers a repaint of the results, by which time the line is
// already stored and drawn.
void DialogoNuevaOrden::agregar(const Producto &producto)
{
    CompraLine::agregar(_lineas, producto);
    _pintarLineas();
    _busqueda->clear();
}

QList<QWidget *> DialogoNuevaOrden::tarjetasLinea() const
{
    return widgetsDe<QWidget>(_zonaLineas);
}

// Rebuilds all the cards, so it is for lines added or removed. Running it on each keystroke would
// replace the field being typed in; edits refresh the total through _actualizarTotal instead.
void DialogoNuevaOrden::_pintarLineas()
{
    vaciarLayout(_zonaLineas);
    for (qsizetype i = 0; i < _lineas.size(); ++i)
        _zonaLineas->addWidget(_tarjetaLinea(i));
    _sinLineas->setVisible(_lineas.isEmpty());
    _total->setVisible(!_lineas.isEmpty());
    _actualizarTotal();
}

void DialogoNuevaOrden::_actualizarTotal()
{
    _total->setText(u"Total: %1"_s.arg(formatearMoneda(totalLineas(_lineas))));
}

// The index and the reference to the line hold just while the card is being built. What runs later
// finds its line by product id, because positions shift: with lines A, B and C, removing A moves B
// from 1 to 0.
QWidget *DialogoNuevaOrden::_tarjetaLinea(qsizetype indice)
{
    const CompraLine &linea = _lineas.at(indice);
    const QString id = linea.producto().idProducto;
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"lineaOrden"_s);
    marcarComoTarjeta(tarjeta);
    auto *columna = new QVBoxLayout(tarjeta);
    columna->setContentsMargins(12, 8, 12, 10);
    columna->setSpacing(6);
    auto *arriba = new QHBoxLayout;
    auto *nombre = new EtiquetaRecortada(linea.producto().nombre);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    arriba->addWidget(nombre, 1);
    auto *quitar = new QToolButton;
    quitar->setObjectName(u"quitar"_s);
    quitar->setIcon(icono(Icono::cerrar));
    quitar->setToolTip(u"Quitar"_s);
    connect(quitar, &QToolButton::clicked, this, [this, id] {
        const qsizetype i = CompraLine::indiceDe(_lineas, id);
        // A negative index means the line is no longer in the list, and the click then does
        // nothing.
        if (i >= 0) {
            _lineas.removeAt(i);
            _pintarLineas();
        }
    });
    arriba->addWidget(quitar);
    columna->addLayout(arriba);

    auto *campos = new QHBoxLayout;
    campos->setSpacing(10);
    const auto redibujar = [this] { _actualizarTotal(); };
    // The keyboard hint guides on-screen keyboards and does not stop other characters from being
    // typed, so errorCantidad has to check the text.
    auto *cantidad = campoDeLinea(&_lineas, id, &CompraLine::textoCantidad,
                                  {.etiqueta = u"Cant."_s,
                                   .requerido = true,
                                   .teclado = Qt::ImhDigitsOnly,
                                   .validacionExtra = &CompraLine::errorCantidad},
                                  redibujar);
    cantidad->setObjectName(u"cantidad"_s);
    auto *costo = campoDeLinea(&_lineas, id, &CompraLine::textoCosto,
                               {.etiqueta = u"Costo"_s,
                                .requerido = true,
                                .teclado = Qt::ImhFormattedNumbersOnly,
                                .validacionExtra = &errorCostoOrden},
                               redibujar);
    costo->setObjectName(u"costo"_s);
    campos->addWidget(cantidad, 1);
    campos->addWidget(costo, 2);
    columna->addLayout(campos);
    return tarjeta;
}

// Checks run from the fields to the supplier to the lines, and the first failure ends the attempt
// with nothing sent.
void DialogoNuevaOrden::crear()
{
    // Right after a refusal the guard drops the click: the refusal stays on screen.
    if (ocupado() || !guardia()->admiteClic())
        return;
    if (!validarFormulario(this)) {
        // An earlier red message may no longer apply once the fields show their own errors. A
        // notice of another type is left on screen.
        if (avisoError()->tipo() == CajaAviso::Tipo::error)
            avisoError()->ocultar();
        return;
    }
    // The dereference of _idProveedor in the capture below relies on this early return.
    if (!_idProveedor) {
        avisoError()->mostrar(u"Selecciona un proveedor"_s);
        return;
    }
    if (_lineas.isEmpty()) {
        avisoError()->mostrar(u"Agrega al menos un producto"_s);
        return;
    }
    QList<LineaCompraNueva> lineas;
    // Runs after validation, so the texts have passed their field checks before being read as
    // numbers. precioVentaNuevo keeps its empty default.
    for (const CompraLine &l : std::as_const(_lineas))
        lineas.append(LineaCompraNueva{l.producto().idProducto, l.cantidad(), l.costoUnitario()});
    const QString texto = _referencia->texto().trimmed();
    std::optional<QString> referencia;
    // A reference of blanks alone stays nullopt, and its key is then left out of the request.
    if (!texto.isEmpty())
        referencia = texto;
    // Captures copies, so the operation sends the order as it was at this click even if the dialog
    // changes afterwards. The lambda is not a coroutine itself: it passes its values to
    // enviarOrden, whose frame keeps them even if the lambda is destroyed during the request.
    establecerGuardar([servicio = _servicio, empresa = _companyId, proveedor = *_idProveedor,
                       referencia, lineas] {
        return enviarOrden(servicio, empresa, proveedor, referencia, lineas);
    });
    // The save operation must be set before enviar starts. The task is launched without waiting,
    // so crear does not return the outcome.
    lanzarSinEsperar(enviar());
}

} // namespace tvx
