/*
 * Keeps the draft of a quote (price level, customer, cart lines, catalogue search) in members and
 * redraws the widgets from them: a setter or click handler changes the member first, then calls
 * the _pintar method that reads it. Typing reaches _aplicarBusqueda through the debouncer, which
 * filters _catalogo and binds the page's matches to reusable rows. A row's button adds to the
 * cart, whose prices are worked out from the chosen level at each drawing, so changing the level
 * reprices the lines already there. The create button only emits crearPedido; sending the cart is
 * left to whoever listens.
 */
#include "pages/cotizaciones/editor_cotizacion.h"

#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/pildoras.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/clientes/dialogo_elegir_cliente.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Window width in pixels from which catalogue and cart stand side by side: at 1099 they are
// stacked, at 1100 they share the row. See _acomodar.
constexpr int anchoLadoALado = 1100;
// Used both as the spacing of the result rows and in the height worked out by _ajustarResultados;
// the two must agree or the last row in view would be cut or leave a gap.
constexpr int espacioFilas = 8;
// Rows the results view shows before it scrolls.
constexpr int filasALaVista = 6;

QLabel *etiquetaNegrita(const QString &texto, int tamano = tema::textoNormal)
{
    auto *etiqueta = crearEtiqueta(texto);
    etiqueta->setFont(fuente(tamano, QFont::Bold));
    return etiqueta;
}

QLabel *etiquetaGris(const QString &texto)
{
    auto *etiqueta = crearEtiqueta(texto);
    colorearTexto(etiqueta, QColor(colores::textoSecundario));
    return etiqueta;
}

// The button shows only an icon, so the name goes to the accessible name and the tooltip; without
// them neither a screen reader nor a pointer could tell what it does.
QPushButton *botonIcono(Icono cual, const QString &nombre, QWidget *padre)
{
    auto *boton = new QPushButton(padre);
    aplicarVariante(boton, VarianteBoton::texto);
    boton->setIcon(icono(cual, QColor(colores::primario)));
    boton->setAccessibleName(nombre);
    boton->setToolTip(nombre);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    boton->setAutoDefault(false);
    return boton;
}

// The text is a bare sign, so the accessible name carries the meaning for screen readers.
QPushButton *botonSigno(const QString &signo, const QString &nombre, QWidget *padre)
{
    auto *boton = crearBoton(signo, VarianteBoton::texto, padre);
    boton->setAccessibleName(nombre);
    boton->setAutoDefault(false);
    return boton;
}

// A product of the catalogue: its name, price and stock, and "Agregar". Made once for a place on
// the page and filled for each product it shows.
class FilaProductoCotizacion : public QFrame
{
public:
    // The callback takes no product: the row doesn't remember which one it shows, and the caller
    // must find it from the row's place when the button is pressed.
    explicit FilaProductoCotizacion(std::function<void()> agregar, QWidget *padre = nullptr)
        : QFrame(padre)
    {
        setObjectName(u"filaProducto"_s);
        auto *renglon = new QHBoxLayout(this);
        renglon->setContentsMargins(0, 4, 0, 4);
        auto *textos = new QVBoxLayout;
        textos->setSpacing(2);
        _nombre = new EtiquetaLineas(QString(), 2, this);
        _nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
        textos->addWidget(_nombre);
        _detalle = etiquetaGris(QString());
        textos->addWidget(_detalle);
        renglon->addLayout(textos, 1);
        auto *boton = crearBoton(u"Agregar"_s, VarianteBoton::tonal, this);
        connect(boton, &QPushButton::clicked, this, std::move(agregar));
        renglon->addWidget(boton, 0, Qt::AlignVCenter);
    }

    // Replaces only the texts, so the same widget and its button connection serve one product
    // after another.
    void enlazar(const Producto &producto)
    {
        _nombre->establecerTexto(producto.nombre);
        _detalle->setText(u"Venta: %1 · Stock: %2"_s.arg(formatearMoneda(producto.precioVenta),
                                                         formatearEntero(producto.stockActual)));
    }

private:
    EtiquetaLineas *_nombre;
    QLabel *_detalle;
};

} // namespace

QString etiquetaNivel(const NivelPrecio &nivel)
{
    // Written as a negated test so that a NaN discount also gives the bare name, as zero and
    // negative ones do.
    if (!(nivel.descuentoPct > 0))
        return nivel.nombre;
    // Adding 0.5 and taking the floor rounds halves up: 12.5 becomes 13 and 12.4 becomes 12. This
    // affects only the label; precioCotizado works with the exact percentage.
    return nivel.nombre + u" (-"_s + QString::number(std::floor(nivel.descuentoPct + 0.5), 'f', 0) +
           u"%)"_s;
}

// Multiplying by 100 less the percentage gives the price directly in centavos, which are rounded
// and then turned back into pesos. For 99.99 at 12.5 %: 99.99 × 87.5 = 8749.125, rounded to 8749,
// so 87.49. Without a level the list price is returned as it is, unrounded.
double precioCotizado(const Producto &producto, const std::optional<NivelPrecio> &nivel)
{
    if (!nivel)
        return producto.precioVenta;
    return std::round(producto.precioVenta * (100.0 - nivel->descuentoPct)) / 100.0;
}

// Builds the card from top to bottom and ends by drawing the empty state. The scroll view is only
// pointed to, not owned, and must outlive any use of the pager. The two functions given to
// _filasProducto create a row for a place and fill it with a product.
EditorCotizacion::EditorCotizacion(QAbstractScrollArea *desplazable, QWidget *padre)
    : QFrame(padre), _desplazable(desplazable),
      _catalogo(camposBusquedaMostrador, [](const Producto &p) { return p.idProducto; }),
      _filasProducto([this](int lugar) { return _crearFilaProducto(lugar); },
                     [](QWidget *fila, const Producto &producto) {
                         // The cast holds because _crearFilaProducto, the creator passed just
                         // before, makes no other kind of row.
                         static_cast<FilaProductoCotizacion *>(fila)->enlazar(producto);
                     })
{
    setObjectName(u"editorCotizacion"_s);
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(20, 18, 20, 18);
    columna->setSpacing(10);
    columna->addWidget(etiquetaNegrita(u"Nueva cotización"_s, tema::textoGrande));

    columna->addWidget(etiquetaNegrita(u"Nivel de precio"_s));
    auto *pista = etiquetaGris(u"Campo opcional."_s);
    pista->setFont(fuente(tema::textoPequeno));
    columna->addWidget(pista);
    _progresoNiveles = new QProgressBar(this);
    // A range of 0 to 0 puts the bar in Qt's busy mode, since the progress of the load isn't
    // known.
    _progresoNiveles->setRange(0, 0);
    _progresoNiveles->setTextVisible(false);
    _progresoNiveles->setFixedHeight(4);
    columna->addWidget(_progresoNiveles);
    _sinNiveles =
        etiquetaGris(u"Sin niveles configurados: se usará el precio de venta normal."_s);
    columna->addWidget(_sinNiveles);
    _chipsNiveles = new QWidget(this);
    _flujoNiveles = new FlujoLayout(_chipsNiveles);
    _flujoNiveles->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(_chipsNiveles);

    columna->addWidget(etiquetaNegrita(u"Cliente opcional"_s));
    auto *filaCliente = new QHBoxLayout;
    filaCliente->setSpacing(8);
    _chipPublico = crearChipEleccion(u"Público general"_s, true, this);
    // _pintarCliente sets the check again from _cliente, so clicking this chip while it is already
    // chosen leaves it checked.
    connect(_chipPublico, &QPushButton::clicked, this, [this] {
        _cliente.reset();
        _pintarCliente();
    });
    filaCliente->addWidget(_chipPublico);
    _botonCliente = crearBoton(u"Elegir cliente"_s, VarianteBoton::tonal, this);
    _botonCliente->setIcon(icono(Icono::persona, QColor(colores::primario)));
    _botonCliente->setMaximumWidth(320);
    connect(_botonCliente, &QPushButton::clicked, this, [this] { lanzarSinEsperar(elegirCliente()); });
    filaCliente->addWidget(_botonCliente);
    filaCliente->addStretch(1);
    columna->addLayout(filaCliente);

    _cargandoCatalogo = new IndicadorCircular(32, this);
    columna->addWidget(_cargandoCatalogo, 0, Qt::AlignHCenter);

    // Both panels share this container so that establecerCargando can hide them together while the
    // products load.
    _paneles = new QWidget(this);
    _disposicion = new QBoxLayout(QBoxLayout::TopToBottom, _paneles);
    _disposicion->setContentsMargins(0, 0, 0, 0);
    _disposicion->setSpacing(16);

    // Catalogue.
    auto *catalogo = new QWidget;
    auto *columnaCatalogo = new QVBoxLayout(catalogo);
    columnaCatalogo->setContentsMargins(0, 0, 0, 0);
    columnaCatalogo->setSpacing(10);
    auto *cabeza = new QHBoxLayout;
    cabeza->addWidget(etiquetaNegrita(u"Productos"_s, 16), 1);
    _visibles = etiquetaGris(QString());
    _visibles->setObjectName(u"visibles"_s);
    cabeza->addWidget(_visibles);
    columnaCatalogo->addLayout(cabeza);
    _busqueda = new QLineEdit(catalogo);
    _busqueda->setPlaceholderText(u"Buscar producto"_s);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    _busqueda->setClearButtonEnabled(true);
    columnaCatalogo->addWidget(_busqueda);
    // The results scroll in a view of their own, its height set only when the products load:
    // a keystroke that changes how many rows match then never measures the page again.
    auto *contenido = new QWidget;
    auto *columnaResultados = new QVBoxLayout(contenido);
    columnaResultados->setContentsMargins(0, 0, 0, 0);
    columnaResultados->setSpacing(0);
    _filasCatalogo = new QVBoxLayout;
    _filasCatalogo->setSpacing(espacioFilas);
    columnaResultados->addLayout(_filasCatalogo);
    // Takes up the spare height, so that a few matches stay at the top of the fixed-height view
    // instead of spreading over it.
    columnaResultados->addStretch(1);
    _resultados = new QScrollArea(catalogo);
    _resultados->setObjectName(u"resultadosCatalogo"_s);
    _resultados->setFrameShape(QFrame::NoFrame);
    _resultados->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content follow the view's width, so long names wrap; with the horizontal bar turned
    // off, anything wider could not be reached.
    _resultados->setWidgetResizable(true);
    _resultados->setWidget(contenido);
    columnaCatalogo->addWidget(_resultados);
    // Moving the page changes only the position inside _catalogo, so each callback must redraw
    // afterwards. Then both scroll positions go back to the top, first the results' own view and
    // then the surrounding page.
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _catalogo.retroceder();
            _pintarCatalogo();
            _resultados->verticalScrollBar()->setValue(0);
            desplazarArriba(_desplazable);
        },
        [this] {
            _catalogo.avanzar();
            _pintarCatalogo();
            _resultados->verticalScrollBar()->setValue(0);
            desplazarArriba(_desplazable);
        });
    columnaCatalogo->addWidget(_paginacion);
    _panelCatalogo = new SectionCard(catalogo);
    _panelCatalogo->setObjectName(u"panelCatalogo"_s);

    // Cart.
    auto *carrito = new QWidget;
    auto *columnaCarrito = new QVBoxLayout(carrito);
    columnaCarrito->setContentsMargins(0, 0, 0, 0);
    columnaCarrito->setSpacing(10);
    auto *cabezaCarrito = new QHBoxLayout;
    cabezaCarrito->addWidget(etiquetaNegrita(u"Carrito"_s, 16));
    _pildoraNivel = crearPildora(QString(), carrito);
    _pildoraNivel->setObjectName(u"pildoraNivel"_s);
    cabezaCarrito->addWidget(_pildoraNivel);
    cabezaCarrito->addStretch(1);
    _total = etiquetaNegrita(QString(), 15);
    _total->setObjectName(u"totalCarrito"_s);
    cabezaCarrito->addWidget(_total);
    columnaCarrito->addLayout(cabezaCarrito);
    _filasCarrito = new QVBoxLayout;
    _filasCarrito->setSpacing(10);
    columnaCarrito->addLayout(_filasCarrito);
    _crear = crearBoton(u"Crear cotización"_s, VarianteBoton::lleno, carrito);
    _crear->setObjectName(u"crearCotizacion"_s);
    // Signal to signal: the cart isn't passed along or emptied here. The receiver reads carrito()
    // and, after a successful create, can drop the lines with quitarEnviadas.
    connect(_crear, &QPushButton::clicked, this, &EditorCotizacion::crearPedido);
    columnaCarrito->addWidget(_crear);
    _panelCarrito = new SectionCard(carrito);
    _panelCarrito->setObjectName(u"panelCarrito"_s);

    // These factors suit the wide arrangement; _acomodar sets them again at each resize.
    _disposicion->addWidget(_panelCatalogo, 3);
    _disposicion->addWidget(_panelCarrito, 2);
    columna->addWidget(_paneles);

    _debounce = new Debounceador(this);
    connect(_busqueda, &QLineEdit::textChanged, this, [this] {
        // The text is read when the pause ends, not at the keystroke, so a quick run of letters
        // filters once with the final text.
        _debounce->ejecutar([this] { _aplicarBusqueda(); });
    });

    // From here on the drawing methods run, and they use widgets from the whole card, so this
    // block must stay after all of them have been created.
    establecerCargando(false, false, false);
    _pintarNiveles();
    _pintarCliente();
    _pintarCatalogo();
    _pintarCarrito();
    _ajustarResultados();
}

EditorCotizacion::~EditorCotizacion()
{
    // Drops a search still waiting. The debouncer is a child, which QObject deletes only after
    // this class's members are gone, so a late run would reach a destroyed _catalogo.
    _debounce->dispose();
}

// The redraw comes before the resize of the view, and both read the list just stored. Lines
// already in the cart are separate copies and are not touched by a reload.
void EditorCotizacion::establecerProductos(QList<Producto> productos)
{
    _catalogo.establecer(std::move(productos));
    _pintarCatalogo();
    _ajustarResultados();
}

void EditorCotizacion::establecerProductos(QList<Producto> productos, QList<QString> textos)
{
    _catalogo.establecer(std::move(productos), std::move(textos));
    _pintarCatalogo();
    _ajustarResultados();
}

void EditorCotizacion::establecerClientes(QList<Cliente> clientes)
{
    _clientes = std::move(clientes);
}

void EditorCotizacion::establecerNiveles(QList<NivelPrecio> niveles)
{
    _niveles = std::move(niveles);
    // Holds a copy, not a position in _niveles, so the choice stays valid by itself. The cart is
    // redrawn below because its prices depend on it.
    _nivel = _niveles.isEmpty() ? std::nullopt : std::optional(_niveles.constFirst());
    _pintarNiveles();
    _pintarCarrito();
}

// The three loads are independent: products swap the panels for the spinner, customers disable
// only their button, and levels are shown through _pintarNiveles, which reads the flag stored
// here.
void EditorCotizacion::establecerCargando(bool productos, bool clientes, bool niveles)
{
    _cargandoProductos = productos;
    _cargandoClientes = clientes;
    _cargandoNiveles = niveles;
    _cargandoCatalogo->setVisible(productos);
    _paneles->setVisible(!productos);
    _botonCliente->setEnabled(!clientes);
    _pintarNiveles();
}

// Blocks only the create button. The cart can still be edited during the create, which is why
// quitarEnviadas compares quantities.
void EditorCotizacion::establecerCreando(bool creando)
{
    _creando = creando;
    _crear->setEnabled(!creando);
    _crear->setText(creando ? u"Creando..."_s : u"Crear cotización"_s);
}

// A product already in the cart gains one unit and keeps the copy stored when it was first added,
// even if the one passed now has another price. So each product id has at most one line.
void EditorCotizacion::agregarAlCarrito(const Producto &producto)
{
    for (LineaCotizacion &linea : _carrito) {
        if (linea.producto.idProducto == producto.idProducto) {
            ++linea.cantidad;
            _pintarCarrito();
            return;
        }
    }
    _carrito.append({producto, 1});
    _pintarCarrito();
}

void EditorCotizacion::cambiarCantidad(const QString &idProducto, qint64 cantidad)
{
    // Zero doesn't remove the line: pressing minus at one unit leaves it at one, and removal goes
    // through quitarDelCarrito.
    if (cantidad <= 0)
        return;
    for (LineaCotizacion &linea : _carrito)
        if (linea.producto.idProducto == idProducto)
            linea.cantidad = cantidad;
    _pintarCarrito();
}

void EditorCotizacion::quitarDelCarrito(const QString &idProducto)
{
    _carrito.removeIf(
        [&](const LineaCotizacion &linea) { return linea.producto.idProducto == idProducto; });
    _pintarCarrito();
}

void EditorCotizacion::quitarEnviadas(const QList<LineaCotizacion> &enviadas)
{
    // A line goes only if its quantity is still the one sent. With 2 units sent and 3 in the cart
    // now, the line stays with all 3, not with the difference; products that weren't sent stay
    // too.
    _carrito.removeIf([&](const LineaCotizacion &linea) {
        for (const LineaCotizacion &enviada : enviadas)
            if (enviada.producto.idProducto == linea.producto.idProducto)
                return enviada.cantidad == linea.cantidad;
        return false;
    });
    _pintarCarrito();
}

double EditorCotizacion::subtotalLinea(const LineaCotizacion &linea) const
{
    return precioCotizado(linea.producto, _nivel) * double(linea.cantidad);
}

double EditorCotizacion::total() const
{
    // In centavos: the sum of the lines as the server adds them up.
    qint64 suma = 0;
    // Each line is rounded to whole centavos before adding, so binary fractions don't pile up.
    // Rounding matters even for one line: 0.29 × 100 gives slightly less than 29 in a double, and
    // truncating would lose a centavo. An empty cart gives 0.
    for (const LineaCotizacion &linea : _carrito)
        suma += std::llround(subtotalLinea(linea) * 100.0);
    return double(suma) / 100.0;
}

// The waiting search is cancelled first, so that it doesn't run a second time after this one and
// scroll the results back to the top again.
void EditorCotizacion::buscarAhora()
{
    _debounce->dispose();
    _aplicarBusqueda();
}

void EditorCotizacion::_aplicarBusqueda()
{
    _catalogo.establecerConsulta(_busqueda->text());
    _pintarCatalogo();
    _resultados->verticalScrollBar()->setValue(0);
}

// Read from the layout at each call. _pintarNiveles replaces the chips, so a list obtained before
// a level change must not be kept.
QList<QPushButton *> EditorCotizacion::chipsNivel() const
{
    return widgetsDe<QPushButton>(_flujoNiveles);
}

QString EditorCotizacion::textoTotal() const
{
    return _total->text();
}

QCoro::Task<> EditorCotizacion::elegirCliente()
{
    if (_clientes.isEmpty())
        co_return;
    // The card can be destroyed while the chooser is open. After the co_await no member may be
    // touched until this pointer has been checked.
    QPointer<EditorCotizacion> self(this);
    const std::optional<Cliente> elegido = co_await DialogoElegirCliente::pedir(this, _clientes);
    // Closing the chooser without a choice keeps the customer chosen before.
    if (!self || !elegido)
        co_return;
    _cliente = elegido;
    _pintarCliente();
}

void EditorCotizacion::resizeEvent(QResizeEvent *evento)
{
    QFrame::resizeEvent(evento);
    _acomodar();
}

// Decides by the width of the whole window, not of this card. When stacked, the stretch factors go
// to 0 so that each panel takes the height it needs; side by side they split the width 3 to 2, and
// the top alignment keeps a short cart from being stretched to the catalogue's height.
void EditorCotizacion::_acomodar()
{
    const bool ancha = window()->width() >= anchoLadoALado;
    const auto direccion = ancha ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (_disposicion->direction() != direccion)
        _disposicion->setDirection(direccion);
    _disposicion->setStretch(0, ancha ? 3 : 0);
    _disposicion->setStretch(1, ancha ? 2 : 0);
    _disposicion->setAlignment(_panelCarrito, ancha ? Qt::AlignTop : Qt::Alignment());
}

void EditorCotizacion::_pintarNiveles()
{
    _progresoNiveles->setVisible(_cargandoNiveles);
    _sinNiveles->setVisible(!_cargandoNiveles && _niveles.isEmpty());
    _chipsNiveles->setVisible(!_cargandoNiveles && !_niveles.isEmpty());
    vaciarLayout(_flujoNiveles);
    for (const NivelPrecio &nivel : std::as_const(_niveles)) {
        // Compared by id because _nivel is a copy.
        const bool elegido = _nivel && _nivel->idNivel == nivel.idNivel;
        auto *chip = crearChipEleccion(etiquetaNivel(nivel), elegido, _chipsNiveles);
        // The cart follows the chip at once: what it shows is what the server will store.
        connect(chip, &QPushButton::clicked, this, [this, nivel] {
            // The lambda has its own copy of the level, as _niveles may be replaced later. All
            // chips are then redrawn, which also clears the check of the one chosen before.
            _nivel = nivel;
            _pintarNiveles();
            _pintarCarrito();
        });
        _flujoNiveles->addWidget(chip);
    }
}

void EditorCotizacion::_pintarCliente()
{
    _chipPublico->setChecked(!_cliente);
    const QString texto = _cliente ? _cliente->nombre : u"Elegir cliente"_s;
    // Cut at 260 pixels, which leaves 60 of the button's 320 maximum for the icon and the margins.
    // The tooltip keeps the full name.
    _botonCliente->setText(
        _botonCliente->fontMetrics().elidedText(texto, Qt::ElideRight, 260));
    _botonCliente->setToolTip(_cliente ? _cliente->nombre : QString());
}

// Goes from matching positions to the current page's items, then to the rows and the pager. It
// doesn't change the query or the view's height, so it can run after each search or page change.
void EditorCotizacion::_pintarCatalogo()
{
    // Positions, not copies: only the page's own products are copied.
    const QList<qsizetype> filtrados = _catalogo.indicesFiltrados();
    const PaginaVisible<Producto> pagina =
        itemsDePagina(_catalogo.lote().paginar(filtrados), _catalogo.items());
    _visibles->setText(u"%1 visibles"_s.arg(formatearEntero(filtrados.size())));
    const QString vacio = _catalogo.items().isEmpty()
                              ? u"Carga productos para comenzar."_s
                              : u"No hay productos que coincidan con la búsqueda."_s;
    // The empty card is made when first needed and replaced only if its message changes, from no
    // products loaded to no matches or back. Further searches without matches reuse it.
    if (filtrados.isEmpty() && (!_vacioCatalogo || _vacioCatalogo->mensaje() != vacio)) {
        if (_vacioCatalogo) {
            // deleteLater waits for the event loop; without hiding it now, the old card could show
            // beside the new one until then.
            _vacioCatalogo->hide();
            _vacioCatalogo->deleteLater();
        }
        _vacioCatalogo = new EmptyStateCard(vacio, Icono::categoria);
        _filasCatalogo->insertWidget(0, _vacioCatalogo);
    }
    if (_vacioCatalogo)
        _vacioCatalogo->setVisible(filtrados.isEmpty());
    _filasProducto.enlazar(_filasCatalogo, pagina.items);
    _paginacion->actualizar(pagina, filtrados.size());
}

void EditorCotizacion::_ajustarResultados()
{
    // As tall as a full page of one-line rows of this catalogue, up to a few rows: a small
    // catalogue keeps its natural look, a large one scrolls. It must also hold the empty state.
    if (_altoFila == 0) {
        // Measured once on temporary widgets, with a name short enough for one line. Polishing
        // comes before sizeHint because the style can change fonts and margins that the hint
        // depends on.
        FilaProductoCotizacion fila([] {});
        Producto muestra;
        muestra.nombre = u"Ag"_s;
        fila.enlazar(muestra);
        fila.ensurePolished();
        _altoFila = fila.sizeHint().height();
        EmptyStateCard vacio(u"No hay productos que coincidan con la búsqueda."_s,
                             Icono::categoria);
        vacio.ensurePolished();
        _altoVacio = vacio.sizeHint().height();
    }
    const int filas = int(qMin<qsizetype>(filasALaVista, _catalogo.items().size()));
    // Gaps lie only between rows: three products need 3 rows and 16 pixels, six or more need 6
    // rows and 40 pixels. With no products the row part is 0 and the empty card's height decides.
    const int alto = qMax(_altoVacio, filas * _altoFila + qMax(0, filas - 1) * espacioFilas);
    // Both values are compared because the layout may have given the view this height without it
    // being fixed. Skipping an unchanged height avoids laying out the page again.
    if (_resultados->height() != alto || _resultados->minimumHeight() != alto)
        _resultados->setFixedHeight(alto);
    // A bar that came and went with the matches would narrow the rows and wrap their names
    // again on a keystroke.
    _resultados->setVerticalScrollBarPolicy(_catalogo.items().size() > filasALaVista
                                                ? Qt::ScrollBarAlwaysOn
                                                : Qt::ScrollBarAsNeeded);
    // Only a catalogue that can have more than one page keeps the pager's room while it is
    // hidden, so that a search leaves the page's height alone.
    QSizePolicy politica = _paginacion->sizePolicy();
    politica.setRetainSizeWhenHidden(_catalogo.items().size() > LoteVisible::tamanoPagina);
    _paginacion->setSizePolicy(politica);
}

QWidget *EditorCotizacion::_crearFilaProducto(int lugar)
{
    // The row is bound again as the list changes: "Agregar" reads what it shows now.
    return new FilaProductoCotizacion([this, lugar] {
        // A local copy, so what goes to the cart doesn't depend on the row list while the cart is
        // being redrawn.
        const Producto producto = _filasProducto.item(lugar);
        agregarAlCarrito(producto);
    });
}

// Rebuilds every line from _carrito instead of updating widgets in place, so each change to the
// cart or the level must end here. Pointers to the old rows must not be kept.
void EditorCotizacion::_pintarCarrito()
{
    _total->setText(u"Total: %1"_s.arg(formatearMoneda(total())));
    _pildoraNivel->setText(_nivel ? _nivel->nombre : QString());
    _pildoraNivel->setVisible(_nivel.has_value());
    vaciarLayout(_filasCarrito);
    if (_carrito.isEmpty())
        _filasCarrito->addWidget(new EmptyStateCard(u"Todavía no agregas productos."_s));
    for (const LineaCotizacion &linea : std::as_const(_carrito)) {
        // The handlers capture the id, not the line: linea refers to an element of _carrito that
        // later changes can move or remove.
        const QString id = linea.producto.idProducto;
        auto *bloque = new QFrame;
        bloque->setObjectName(u"lineaCarrito"_s);
        auto *columna = new QVBoxLayout(bloque);
        columna->setContentsMargins(0, 4, 0, 4);
        columna->setSpacing(4);
        auto *arriba = new QHBoxLayout;
        auto *nombre = new EtiquetaLineas(linea.producto.nombre, 2, bloque);
        nombre->setFont(fuente(tema::textoNormal, QFont::Bold));
        arriba->addWidget(nombre, 1);
        auto *quitar = botonIcono(Icono::eliminar, u"Quitar del carrito"_s, bloque);
        quitar->setObjectName(u"quitar"_s);
        connect(quitar, &QPushButton::clicked, this, [this, id] { quitarDelCarrito(id); });
        arriba->addWidget(quitar);
        columna->addLayout(arriba);
        auto *abajo = new QHBoxLayout;
        auto *subtotal = etiquetaGris(u"Subtotal: %1"_s.arg(formatearMoneda(subtotalLinea(linea))));
        subtotal->setObjectName(u"subtotalLinea"_s);
        abajo->addWidget(subtotal, 1);
        auto *menos = botonSigno(u"−"_s, u"Quitar una unidad"_s, bloque);
        menos->setObjectName(u"menos"_s);
        // The buttons work from the quantity as drawn. That holds because each change of quantity
        // redraws the cart and gives the new buttons the new number.
        const qint64 cantidad = linea.cantidad;
        connect(menos, &QPushButton::clicked, this,
                [this, id, cantidad] { cambiarCantidad(id, cantidad - 1); });
        abajo->addWidget(menos);
        auto *numero = etiquetaNegrita(formatearEntero(cantidad));
        numero->setObjectName(u"cantidad"_s);
        abajo->addWidget(numero);
        auto *mas = botonSigno(u"+"_s, u"Agregar una unidad"_s, bloque);
        mas->setObjectName(u"mas"_s);
        connect(mas, &QPushButton::clicked, this,
                [this, id, cantidad] { cambiarCantidad(id, cantidad + 1); });
        abajo->addWidget(mas);
        columna->addLayout(abajo);
        _filasCarrito->addWidget(bloque);
    }
}

} // namespace tvx
