#include "pages/ventas/ventas_page.h"

#include "core/network/auth_session.h"
#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/services/sonido_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/clientes/dialogo_elegir_cliente.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/cobro_venta.h"
#include "pages/ventas/dialogos_carrito.h"
#include "pages/ventas/panel_carrito.h"
#include "pages/ventas/piezas_ventas.h"
#include "pages/ventas/selector_productos.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

QLabel *tituloSeccion(const QString &texto, QWidget *padre, int tamano = tema::textoGrande)
{
    auto *titulo = new QLabel(padre);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(texto);
    titulo->setFont(fuente(tamano, QFont::Bold));
    return titulo;
}

QString etiquetaNivelVenta(const NivelPrecio &nivel)
{
    return nivel.nombre + u" (-"_s + QString::number(std::llround(nivel.descuentoPct)) + u"%)"_s;
}

// Counts a running load for as long as it lives (the page may be gone when it ends).
class CargaEnCurso
{
public:
    explicit CargaEnCurso(VentasPage *pagina, int &contador) : _pagina(pagina), _contador(contador)
    {
        ++_contador;
    }
    ~CargaEnCurso()
    {
        if (_pagina)
            --_contador;
    }

private:
    QPointer<VentasPage> _pagina;
    int &_contador;
};

QFrame *tarjetaSimple(QWidget *padre)
{
    auto *tarjeta = new QFrame(padre);
    marcarComoTarjeta(tarjeta);
    return tarjeta;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

VentasPage::VentasPage(QString companyId, QString companyName, QWidget *padre)
    : PaginaSeccion(u"Ventas"_s, u"Busca productos, arma el carrito y finaliza la venta."_s,
                    companyName, padre),
      _companyId(std::move(companyId)), _companyName(std::move(companyName))
{
    _cobro = new CobroVenta(this);
    setObjectName(u"ventasPage"_s);
    _construir();
    _amplio = width() < anchoAmplio; // the opposite, so that the first call lays out
    _aplicarAncho();
    _redibujar();
}

VentasPage::~VentasPage() = default;

void VentasPage::_construir()
{
    // 1. Header and 2. company: the frame's.
    areaDesplazable()->setObjectName(u"desplazablePagina"_s);
    // Wheel, keys and the bar's own handle; the page's own moves set the value directly.
    connect(areaDesplazable()->verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this] { _desplazadaPorLaPersona = true; });
    // What is above the working area changed its height: the page stays at the working area.
    connect(areaDesplazable()->verticalScrollBar(), &QAbstractSlider::rangeChanged, this,
            [this] { _mantenerEnZonaDeTrabajo(); });

    // 3. Chips, customer, level and discount.
    agregar(new SectionCard(_construirSeccionInfo()));

    // 4. Offline notice.
    _avisoCache = new QFrame;
    marcarVentas(_avisoCache, "aviso");
    {
        auto *fila = new QHBoxLayout(_avisoCache);
        fila->setContentsMargins(18, 14, 18, 14);
        fila->setSpacing(12);
        auto *imagen = new QLabel(_avisoCache);
        imagen->setPixmap(
            pixmapIcono(Icono::sinConexion, 24, QColor(coloresVentas::ambar), devicePixelRatioF()));
        fila->addWidget(imagen, 0, Qt::AlignVCenter);
        auto *texto = crearEtiqueta(u"Mostrando datos guardados de la última vez que hubo "
                                    u"conexión — puede que no estén al día."_s,
                                    _avisoCache);
        texto->setObjectName(u"textoAvisoCache"_s);
        fila->addWidget(texto, 1);
    }
    agregar(_avisoCache);

    // 5. Last sale.
    _tarjetaVenta = tarjetaSimple(nullptr);
    {
        auto *fila = new QHBoxLayout(_tarjetaVenta);
        fila->setContentsMargins(18, 14, 18, 14);
        fila->setSpacing(12);
        _textoVenta = crearEtiqueta(QString(), _tarjetaVenta);
        _textoVenta->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearTexto(_textoVenta, QColor(coloresVentas::verdeAcento));
        fila->addWidget(_textoVenta, 1);
        _enviarCorreo = crearBoton(u"Enviar por correo"_s, VarianteBoton::texto, _tarjetaVenta);
        _enviarCorreo->setObjectName(u"enviarPorCorreo"_s);
        _enviarCorreo->setIcon(icono(Icono::correo, QColor(colores::primario)));
        connect(_enviarCorreo, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(_enviarReciboPorCorreo()); });
        fila->addWidget(_enviarCorreo, 0, Qt::AlignVCenter);
        _enviandoIndicador = new IndicadorCircular(18, _tarjetaVenta);
        fila->addWidget(_enviandoIndicador, 0, Qt::AlignVCenter);
    }
    agregar(_tarjetaVenta);

    // 6. Error.
    _tarjetaError = tarjetaSimple(nullptr);
    {
        auto *fila = new QHBoxLayout(_tarjetaError);
        fila->setContentsMargins(18, 14, 18, 14);
        fila->setSpacing(12);
        auto *imagen = new QLabel(_tarjetaError);
        imagen->setPixmap(
            pixmapIcono(Icono::error, 22, QColor(coloresVentas::rojoAcento), devicePixelRatioF()));
        fila->addWidget(imagen, 0, Qt::AlignVCenter);
        _textoError = crearEtiqueta(QString(), _tarjetaError);
        _textoError->setObjectName(u"textoError"_s);
        _textoError->setFont(fuente(tema::textoNormal, QFont::Bold));
        colorearTexto(_textoError, QColor(coloresVentas::rojoAcento));
        fila->addWidget(_textoError, 1);
        _reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::contorno, _tarjetaError);
        connect(_reintentar, &QPushButton::clicked, this, [this] {
            if (!_cargandoProductos)
                recargar();
        });
        fila->addWidget(_reintentar, 0, Qt::AlignVCenter);
    }
    agregar(_tarjetaError);

    // 7. Loading, or the products and the cart.
    _tarjetaCargando = tarjetaSimple(nullptr);
    {
        auto *fila = new QHBoxLayout(_tarjetaCargando);
        fila->setContentsMargins(18, 32, 18, 32);
        fila->addStretch(1);
        fila->addWidget(new IndicadorCircular(36, _tarjetaCargando));
        fila->addStretch(1);
    }
    agregar(_tarjetaCargando);

    _cuerpo = new QWidget;
    _filaCuerpo = new QBoxLayout(QBoxLayout::LeftToRight, _cuerpo);
    _filaCuerpo->setContentsMargins(0, 0, 0, 0);
    _filaCuerpo->setSpacing(16);
    _selector = new SelectorProductos;
    _selector->campoBusqueda()->installEventFilter(this);
    connect(_selector, &SelectorProductos::productoElegido, this,
            [this](const Producto &producto) { agregarAlCarrito(producto); });
    _panel = new PanelCarrito(u"Finalizar venta"_s);
    connect(_panel, &PanelCarrito::quitar, this, &VentasPage::quitarDelCarrito);
    connect(_panel, &PanelCarrito::cambiarCantidad, this, &VentasPage::cambiarCantidad);
    connect(_panel, &PanelCarrito::editarPrecio, this,
            [this](const QString &id) { lanzarSinEsperar(editarPrecioLinea(id)); });
    connect(_panel, &PanelCarrito::escribirCantidad, this,
            [this](const QString &id) { lanzarSinEsperar(editarCantidadLinea(id)); });
    connect(_panel, &PanelCarrito::botonPulsado, this, [this] {
        if (!_procesando)
            lanzarSinEsperar(_finalizarVenta());
    });
    _seccionProductos = new SectionCard(_selector);
    _seccionCarrito = new SectionCard(_panel);
    for (QWidget *seccion : {_seccionProductos, _seccionCarrito})
        seccion->layout()->setContentsMargins(14, 14, 14, 14);
    _filaCuerpo->addWidget(_seccionProductos, 3);
    _filaCuerpo->addWidget(_seccionCarrito, 2);
    agregar(_cuerpo);

    // Outside the scrolling page: however long the cart or short the window, the total and
    // the button stay in view, and a message floats above them, not over them.
    _pieCarrito = new QFrame(this);
    _pieCarrito->setObjectName(u"pieCarrito"_s);
    marcarVentas(_pieCarrito, "pieCarrito");
    marcarSinTapar(_pieCarrito);
    _filaPie = new QHBoxLayout(_pieCarrito);
    _filaPie->setContentsMargins(24, 10, 24, 12);
    if (auto *raiz = qobject_cast<QBoxLayout *>(layout()))
        raiz->addWidget(_pieCarrito);
    _panel->fijarCierreEn(_filaPie);

    // The working area follows the window's height and what stands above it.
    areaDesplazable()->viewport()->installEventFilter(this);
    areaDesplazable()->widget()->installEventFilter(this);
}

QWidget *VentasPage::_construirSeccionInfo()
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(18);

    auto *chips = new QWidget(contenido);
    auto *flujo = new FlujoLayout(chips, 8, 8);
    flujo->setContentsMargins(0, 0, 0, 0);
    _chipProductos = new InfoChip(Icono::caja, QString(), chips);
    _chipUnidades = new InfoChip(Icono::puntoDeVenta, QString(), chips);
    _chipTotal = new InfoChip(Icono::pagos, QString(), chips);
    flujo->addWidget(_chipProductos);
    flujo->addWidget(_chipUnidades);
    flujo->addWidget(_chipTotal);
    columna->addWidget(chips);

    _filaBloques = new QBoxLayout(QBoxLayout::LeftToRight);
    _filaBloques->setSpacing(24);

    // Customer.
    _bloqueCliente = new QWidget(contenido);
    {
        auto *bloque = new QVBoxLayout(_bloqueCliente);
        bloque->setContentsMargins(0, 0, 0, 0);
        bloque->setSpacing(10);
        bloque->addWidget(tituloSeccion(u"Cliente opcional"_s, _bloqueCliente, tema::textoNormal));
        auto *fila = new QHBoxLayout;
        fila->setSpacing(8);
        _chipPublicoGeneral = crearChipEleccion(u"Público general"_s, true, _bloqueCliente);
        connect(_chipPublicoGeneral, &QPushButton::clicked, this,
                [this] { elegirCliente(std::nullopt); });
        fila->addWidget(_chipPublicoGeneral);
        _elegirCliente = crearBoton(u"Elegir cliente"_s, VarianteBoton::contorno, _bloqueCliente);
        _elegirCliente->setIcon(icono(Icono::persona, QColor(colores::primario)));
        _elegirCliente->setObjectName(u"elegirCliente"_s);
        connect(_elegirCliente, &QPushButton::clicked, this,
                [this] { lanzarSinEsperar(abrirSelectorCliente()); });
        fila->addWidget(_elegirCliente, 1);
        bloque->addLayout(fila);
        _clienteSeleccionado = crearEtiqueta(QString(), _bloqueCliente);
        colorearTexto(_clienteSeleccionado, QColor(colores::textoSecundario));
        bloque->addWidget(_clienteSeleccionado);
    }
    _filaBloques->addWidget(_bloqueCliente, 0, Qt::AlignTop);

    // Price level.
    _bloqueNivel = new QWidget(contenido);
    {
        auto *bloque = new QVBoxLayout(_bloqueNivel);
        bloque->setContentsMargins(0, 0, 0, 0);
        bloque->setSpacing(10);
        bloque->addWidget(tituloSeccion(u"Nivel de precio"_s, _bloqueNivel, tema::textoNormal));
        _chipsNivel = new QWidget(_bloqueNivel);
        auto *flujoNiveles = new FlujoLayout(_chipsNivel, 8, 8);
        flujoNiveles->setContentsMargins(0, 0, 0, 0);
        bloque->addWidget(_chipsNivel);
    }
    // Level and discount share a row in both layouts: under a narrow page the customer block
    // takes the full width above them.
    auto *filaNivelDescuento = new QHBoxLayout;
    filaNivelDescuento->setSpacing(24);
    filaNivelDescuento->addWidget(_bloqueNivel, 1, Qt::AlignTop);

    // Discount.
    _descuento = new QLineEdit(u"0"_s);
    _descuento->setObjectName(u"descuento"_s);
    _descuento->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *campoDescuento = crearCampoEtiquetado(u"Descuento total ($)"_s, _descuento, contenido);
    campoDescuento->setFixedWidth(220);
    _errorDescuento = agregarErrorCampo(campoDescuento);
    vigilarMonto(_descuento, _errorDescuento);
    connect(_descuento, &QLineEdit::textChanged, this, [this](const QString &texto) {
        _carrito.establecerTextoDescuento(texto);
        _redibujarTotales();
    });
    filaNivelDescuento->addWidget(campoDescuento, 0, Qt::AlignTop | Qt::AlignLeft);
    _filaBloques->addLayout(filaNivelDescuento, 1);

    columna->addLayout(_filaBloques);
    return contenido;
}

// ---- width -------------------------------------------------------------------------------------

void VentasPage::_aplicarAncho()
{
    const bool amplio = width() >= anchoAmplio;
    if (amplio == _amplio)
        return;
    _amplio = amplio;
    if (amplio) {
        _filaCuerpo->setDirection(QBoxLayout::LeftToRight);
        _filaCuerpo->setStretch(0, 3);
        _filaCuerpo->setStretch(1, 2);
        // Ignored hints: the two columns split the width 3 to 2, whatever their contents ask;
        // both take the body's whole height.
        for (QWidget *columna : {_seccionProductos, _seccionCarrito})
            columna->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        _filaBloques->setDirection(QBoxLayout::LeftToRight);
        _bloqueCliente->setFixedWidth(440);
    } else {
        _filaCuerpo->setDirection(QBoxLayout::TopToBottom);
        _filaCuerpo->setStretch(0, 0);
        _filaCuerpo->setStretch(1, 0);
        for (QWidget *columna : {_seccionProductos, _seccionCarrito})
            columna->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        _cuerpo->setMinimumHeight(0);
        _cuerpo->setMaximumHeight(QWIDGETSIZE_MAX);
        _filaBloques->setDirection(QBoxLayout::TopToBottom);
        _bloqueCliente->setMinimumWidth(0);
        _bloqueCliente->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    _selector->establecerAmplio(amplio);
    // The cart's lines scroll in their own box, so adding a line never moves the page: beside
    // the products it takes the column's height, under them (a narrow page) one height. The
    // total and "Finalizar venta" stand in the strip under the page, in view whatever the
    // window's height.
    _panel->establecerAltoLineas(amplio ? std::nullopt : std::optional(altoLineasAngosto));
    _filaBloques->setAlignment(_bloqueCliente, amplio ? Qt::AlignTop : Qt::Alignment());
    _programarAjuste();
}

void VentasPage::_programarAjuste()
{
    if (_ajustePendiente)
        return;
    _ajustePendiente = true;
    QTimer::singleShot(0, this, [this] {
        if (_ajustePendiente)
            _ajustarZonaDeTrabajo();
    });
}

void VentasPage::_ajustarZonaDeTrabajo()
{
    _ajustePendiente = false;
    if (!_amplio) {
        _trabajoBajoEncabezado = false;
        return;
    }
    // Side by side the products and the cart fill the view's height: the cards and the lines
    // scroll in their own boxes, and the page itself need not move. Under the header and the
    // customer card when they leave room for a row of cards and three lines; otherwise the
    // working area takes the whole view, and the page goes to it (_traerZonaDeTrabajo) and
    // stays there as what is above it changes, until the person moves it.
    QWidget *contenido = areaDesplazable()->widget();
    const int vista = areaDesplazable()->viewport()->height();
    const int arriba = _cuerpo->mapTo(contenido, QPoint(0, 0)).y();
    const int minimo = _altoMinimoTrabajo();
    const int bajoEncabezado = vista - arriba - columna()->contentsMargins().bottom();
    _trabajoBajoEncabezado = bajoEncabezado >= minimo;
    if (_trabajoBajoEncabezado) {
        _cuerpo->setFixedHeight(bajoEncabezado);
        return;
    }
    const int inicio = _inicioZonaDeTrabajo()->mapTo(contenido, QPoint(0, 0)).y();
    _cuerpo->setFixedHeight(std::max(minimo, vista - (arriba - inicio)));
    _mantenerEnZonaDeTrabajo();
}

int VentasPage::_altoMinimoTrabajo() const
{
    return std::max(_seccionProductos->minimumSizeHint().height(),
                    _seccionCarrito->minimumSizeHint().height());
}

void VentasPage::_mantenerEnZonaDeTrabajo()
{
    // Only where the page went by itself, and while the person works there: a field above
    // reached with the keyboard keeps the place the scroll area gave it. "Finalizar venta", in
    // the strip under the scrolling page, is no field above.
    QWidget *foco = window()->focusWidget();
    if (!_enZonaDeTrabajo || _desplazadaPorLaPersona || !_amplio || _trabajoBajoEncabezado ||
        (foco && areaDesplazable()->widget()->isAncestorOf(foco) && !_cuerpo->isAncestorOf(foco)))
        return;
    areaDesplazable()->verticalScrollBar()->setValue(
        _inicioZonaDeTrabajo()->mapTo(areaDesplazable()->widget(), QPoint(0, 0)).y());
}

QWidget *VentasPage::_inicioZonaDeTrabajo() const
{
    // A notice above the products (offline copy, last sale, error) stays in view with them,
    // when the view holds both.
    for (QWidget *aviso :
         {static_cast<QWidget *>(_avisoCache), static_cast<QWidget *>(_tarjetaVenta),
          static_cast<QWidget *>(_tarjetaError)}) {
        if (aviso->isHidden())
            continue;
        const int encima = _cuerpo->y() - aviso->y();
        if (!_amplio || areaDesplazable()->viewport()->height() - encima >= _altoMinimoTrabajo())
            return aviso;
        break;
    }
    return _cuerpo;
}

bool VentasPage::eventFilter(QObject *objeto, QEvent *evento)
{
    if ((objeto == areaDesplazable()->viewport() && evento->type() == QEvent::Resize) ||
        (objeto == areaDesplazable()->widget() && evento->type() == QEvent::LayoutRequest))
        _programarAjuste();
    // Typed after keys still kept: behind them, in order.
    if (objeto == _selector->campoBusqueda() && evento->type() == QEvent::KeyPress &&
        !_teclasPendientes.isEmpty() && !_reproduciendoTeclas &&
        _guardarTecla(*static_cast<QKeyEvent *>(evento)))
        return true;
    return PaginaSeccion::eventFilter(objeto, evento);
}

void VentasPage::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    _aplicarAncho();
}

// ---- lifecycle and loads -----------------------------------------------------------------------

void VentasPage::showEvent(QShowEvent *evento)
{
    if (_iniciada) {
        PaginaSeccion::showEvent(evento);
        return;
    }
    _iniciada = true;
    enfocarBusqueda(); // a scanner types at once
    lanzarSinEsperar(_cargarClientes());
    PaginaSeccion::showEvent(evento); // the products, through cargar()
    lanzarSinEsperar(_cargarNiveles());
    // After the products' load has cleared the old messages: a cart brought back says so.
    lanzarSinEsperar(_cargarSesion());
}

QCoro::Task<> VentasPage::cargar()
{
    return _cargarProductos();
}

void VentasPage::enfocarBusqueda()
{
    _enfocarBusqueda(false);
}

void VentasPage::_enfocarBusqueda(bool traerALaVista)
{
    // Once the page is on screen: a widget not yet shown cannot take the focus.
    QTimer::singleShot(0, this, [this, traerALaVista] {
        QLineEdit *campo = _selector->campoBusqueda();
        // Still waiting for the list: the page takes what is typed or scanned meanwhile.
        if (_esperandoLista() && isVisible()) {
            setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!campo->isVisible())
            return;
        campo->setFocus(Qt::OtherFocusReason);
        if (traerALaVista)
            _traerZonaDeTrabajo();
    });
}

void VentasPage::_traerZonaDeTrabajo()
{
    // The header, the company and the customer card fill most of a small window: the cashier's
    // working area (search, cards, cart lines) comes into view, as a scroll area shows its
    // focused field. Never against the person's own moves.
    if (_desplazadaPorLaPersona || _cargandoProductos ||
        window()->focusWidget() != _selector->campoBusqueda())
        return;
    // The body has just been shown: its height reaches the scroll range through posted layout
    // requests, which must be through before the range can hold the target.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    _ajustarZonaDeTrabajo();
    if (_amplio && _trabajoBajoEncabezado)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The content's height follows its texts at their widths only when the scroll area asks
    // again: a stale, taller one would let the page settle past the end and drop back later.
    QEvent pedido(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(areaDesplazable(), &pedido);
    _enZonaDeTrabajo = true;
    areaDesplazable()->verticalScrollBar()->setValue(
        _inicioZonaDeTrabajo()->mapTo(areaDesplazable()->widget(), QPoint(0, 0)).y());
}

void VentasPage::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F5) {
        _recargarTodo();
        return;
    }
    if (_esperandoLista() && _guardarTecla(*evento))
        return;
    PaginaSeccion::keyPressEvent(evento);
}

bool VentasPage::_esperandoLista() const
{
    return _cargandoProductos && _productosRecibidos == 0;
}

bool VentasPage::_guardarTecla(const QKeyEvent &evento)
{
    if (evento.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int tecla = evento.key();
    const bool edita = tecla == Qt::Key_Return || tecla == Qt::Key_Enter ||
                       tecla == Qt::Key_Backspace ||
                       (!evento.text().isEmpty() && evento.text().at(0).isPrint());
    if (!edita)
        return false;
    _teclasPendientes.append({tecla, evento.modifiers(), evento.text()});
    return true;
}

void VentasPage::_aplicarTeclasPendientes()
{
    if (_teclasPendientes.isEmpty() || _esperandoLista())
        return;
    QLineEdit *campo = _selector->campoBusqueda();
    if (!campo->isVisible())
        return;
    const QPointer<VentasPage> self(this);
    campo->setFocus(Qt::OtherFocusReason);
    _reproduciendoTeclas = true;
    while (self && !_teclasPendientes.isEmpty()) {
        const TeclaPendiente tecla = _teclasPendientes.constFirst();
        // A scan looks the code up in the whole list: it waits for the rest to arrive.
        if ((tecla.tecla == Qt::Key_Return || tecla.tecla == Qt::Key_Enter) && _cargandoProductos)
            break;
        _teclasPendientes.removeFirst();
        QKeyEvent evento(QEvent::KeyPress, tecla.tecla, tecla.modificadores, tecla.texto);
        QCoreApplication::sendEvent(campo, &evento);
    }
    if (self)
        _reproduciendoTeclas = false;
}

void VentasPage::_recargarTodo()
{
    lanzarSinEsperar(_cargarClientes());
    recargar();
    lanzarSinEsperar(_cargarNiveles());
}

QCoro::Task<CargaConCache<Producto>>
VentasPage::cargarProductosConCache(QString companyId, QObject *interesado, DestinoLotes alLote)
{
    return cargarCatalogoConCache(std::move(companyId), interesado, std::move(alLote));
}

QCoro::Task<CargaConCache<Cliente>> VentasPage::cargarClientesConCache(QString companyId)
{
    return cargarConCache<Cliente>(u"/clientes/"_s + segmento(companyId), u"clientes"_s, companyId,
                                   decodificadorDe<Cliente>());
}

QCoro::Task<CargaConCache<NivelPrecio>> VentasPage::cargarNivelesConCache(QString companyId)
{
    return cargarConCache<NivelPrecio>(u"/niveles_precio/"_s + segmento(companyId),
                                       u"niveles_precio"_s, companyId,
                                       decodificadorDe<NivelPrecio>());
}

QCoro::Task<> VentasPage::_cargarProductos()
{
    QPointer<VentasPage> self(this);
    const CargaEnCurso enCurso(this, _cargasEnCurso);
    const int numero = guardia().iniciar();
    _cargandoProductos = true;
    _mensajeError.reset();
    _errorDeCarga = false;
    _mensajeVenta.reset();
    _conEnvioPorCorreo = false;
    _redibujar();

    std::optional<CargaConCache<Producto>> carga;
    QString error;
    _productosRecibidos = 0;
    _listaDeCarga = false;
    // The first cards as soon as their products are read; the search covers what has come. The
    // lots make the page's list, which the load then keeps as the catalog: never a copy. Lots
    // come only while `vigente` says so.
    DestinoLotes lotes;
    lotes.agregar = [self](QList<Producto> productos, QList<QString> textos) {
        if (!self)
            return false;
        if (self->_productosRecibidos == 0) {
            self->_selector->establecerProductos(std::move(productos), std::move(textos));
            self->_listaDeCarga = true;
        } else if (self->_listaDeCarga) {
            self->_selector->agregarProductos(std::move(productos), std::move(textos));
        }
        self->_mostrarRecibidos();
        return true;
    };
    // The same catalog again, so far: the page shows the kept one's first products, shared.
    lotes.prefijo = [self](std::shared_ptr<const InstantaneaCatalogo> catalogo,
                           qsizetype cantidad) {
        if (!self)
            return false;
        self->_selector->establecerPrefijo(catalogo->productos, catalogo->textos, cantidad);
        self->_listaDeCarga = true;
        self->_mostrarRecibidos();
        return true;
    };
    lotes.todo = [self]() -> std::optional<std::pair<QList<Producto>, QList<QString>>> {
        if (!self || !self->_listaDeCarga)
            return std::nullopt;
        return std::pair{self->_selector->productos(), self->_selector->textos()};
    };
    // Until a newer load of the page, or a list set otherwise (a stock change), takes its place.
    lotes.vigente = [self, numero] {
        return self && self->guardia().vigente(numero) &&
               (self->_productosRecibidos == 0 || self->_listaDeCarga);
    };
    try {
        auto lectura = cargarProductosConCache(_companyId, this, std::move(lotes));
        carga = co_await std::move(lectura);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self || !guardia().terminar(numero))
        co_return;
    const bool deLotes = _productosRecibidos > 0;
    _productosRecibidos = 0;
    _listaDeCarga = false;
    _selector->establecerAvance(std::nullopt);
    if (carga) {
        const bool desdeCache = carga->desdeCache;
        // The lots made the list already; the catalog kept is either that very list or, when
        // nothing changed, the last load's, which the page then shares instead of its copy.
        // Nothing comes back when the list was replaced meanwhile: it stays.
        if (!deLotes || desdeCache || !carga->datos.isEmpty())
            establecerProductos(std::move(*carga));
        if (desdeCache)
            _mostrandoCache = true;
    } else {
        _mensajeError = error;
        _errorDeCarga = true;
    }
    _cargandoProductos = false;
    _redibujar();
    _aplicarTeclasPendientes();
    if (!self)
        co_return;
    // Ready for the scanner, unless the person is at work elsewhere on the page or typing in
    // another field. The page itself and its scroll area (which the window may hand the cursor
    // to when it opens) hold it for nobody.
    const QWidget *conFoco = window()->focusWidget();
    const bool libre = !conFoco || conFoco == this || conFoco == areaDesplazable() ||
                       conFoco == _selector->campoBusqueda() ||
                       (!isAncestorOf(conFoco) && !qobject_cast<const QLineEdit *>(conFoco));
    if (libre)
        _enfocarBusqueda(true);
}

QCoro::Task<> VentasPage::_cargarClientes()
{
    QPointer<VentasPage> self(this);
    const CargaEnCurso enCurso(this, _cargasEnCurso);
    const int numero = _guardiaClientes.iniciar();
    _cargandoClientes = true;
    _redibujarInfo();
    try {
        auto carga = co_await cargarClientesConCache(_companyId);
        if (self && _guardiaClientes.vigente(numero)) {
            _clientes = std::move(carga.datos);
            if (carga.desdeCache)
                _mostrandoCache = true;
        }
    } catch (...) {
        // The list keeps what it had; the chooser does nothing while it is empty.
        reportarSalvoConexion(std::current_exception());
    }
    if (!self || !_guardiaClientes.terminar(numero))
        co_return;
    _cargandoClientes = false;
    _redibujarInfo();
    _redibujarAvisos();
}

QCoro::Task<> VentasPage::_cargarNiveles()
{
    QPointer<VentasPage> self(this);
    const CargaEnCurso enCurso(this, _cargasEnCurso);
    const int numero = _guardiaNiveles.iniciar();
    try {
        auto carga = co_await cargarNivelesConCache(_companyId);
        if (!self || !_guardiaNiveles.terminar(numero))
            co_return;
        _niveles = std::move(carga.datos);
        ++_versionNiveles;
        if (carga.desdeCache)
            _mostrandoCache = true;
    } catch (...) {
        // The level block stays as it was.
        reportarSalvoConexion(std::current_exception());
        co_return;
    }
    _redibujarInfo();
    _redibujarAvisos();
}

QCoro::Task<> VentasPage::_cargarSesion()
{
    QPointer<VentasPage> self(this);
    std::optional<SesionAlmacenada> sesion;
    try {
        sesion = co_await AuthSession().cargar();
    } catch (...) {
        // Without the stored state the ticket shows no cashier name.
        reportarSalvoConexion(std::current_exception());
    }
    if (self && sesion) {
        _nombreCajero = sesion->nombre;
        _idUsuario = sesion->idUsuario;
        _cobro->recuperarCarrito(sesion->idUsuario);
    }
}

// ---- products and search -----------------------------------------------------------------------

void VentasPage::_mostrarRecibidos()
{
    _productosRecibidos = _selector->cantidadProductos();
    _selector->establecerAvance(
        u"Cargando catálogo… %1"_s.arg(formatearEntero(_productosRecibidos)));
    _redibujar();
    _aplicarTeclasPendientes();
}

qsizetype VentasPage::cantidadProductos() const
{
    return _selector->cantidadProductos();
}

const QList<Producto> &VentasPage::productos() const
{
    return _selector->productos();
}

void VentasPage::establecerProductos(QList<Producto> productos, bool recalcularTextos)
{
    _listaDeCarga = false;
    _selector->establecerProductos(std::move(productos), recalcularTextos);
    _redibujarInfo();
}

void VentasPage::establecerProductos(CargaConCache<Producto> carga)
{
    _listaDeCarga = false;
    _selector->establecerProductos(std::move(carga.datos), std::move(carga.textosBusqueda));
    _redibujarInfo();
}

QList<Producto> VentasPage::productosFiltrados() const
{
    return _selector->productosFiltrados();
}

void VentasPage::buscarAhora()
{
    _selector->buscarAhora();
}

QLineEdit *VentasPage::campoBusqueda() const
{
    return _selector->campoBusqueda();
}

// ---- cart --------------------------------------------------------------------------------------

void VentasPage::agregarAlCarrito(const Producto &producto)
{
    _carrito.agregar(producto);
    _redibujarCarrito();
    SonidoService::instancia().reproducirBeepEscaner();
}

void VentasPage::cambiarCantidad(const QString &idProducto, qint64 cantidad)
{
    _carrito.cambiarCantidad(idProducto, cantidad);
    _redibujarCarrito();
}

void VentasPage::quitarDelCarrito(const QString &idProducto)
{
    _carrito.quitar(idProducto);
    _redibujarCarrito();
}

void VentasPage::establecerPrecioManual(const QString &idProducto, std::optional<double> precio)
{
    _carrito.establecerPrecioManual(idProducto, precio);
    _redibujarCarrito();
}

void VentasPage::elegirCliente(std::optional<Cliente> cliente)
{
    _carrito.elegirCliente(std::move(cliente), _niveles);
    _redibujarInfo();
    _redibujarCarrito();
}

void VentasPage::elegirNivel(std::optional<NivelPrecio> nivel)
{
    _carrito.elegirNivel(std::move(nivel));
    _redibujarInfo();
    _redibujarCarrito();
}

void VentasPage::vaciarCarrito()
{
    _carrito.vaciar();
    _descuento->setText(_carrito.textoDescuento());
    _redibujarCarrito();
}

void VentasPage::restaurarCarrito(Carrito carrito)
{
    _carrito = std::move(carrito);
    _descuento->setText(_carrito.textoDescuento());
    _redibujarInfo();
    _redibujarCarrito();
}

QCoro::Task<> VentasPage::editarCantidadLinea(QString idProducto)
{
    const CarritoItem *it = _carrito.linea(idProducto);
    if (!it)
        co_return;
    QPointer<VentasPage> self(this);
    const std::optional<qint64> cantidad =
        co_await DialogoCantidad::pedir(this, it->producto.nombre, it->cantidad);
    if (self && cantidad)
        cambiarCantidad(idProducto, *cantidad);
}

QCoro::Task<> VentasPage::editarPrecioLinea(QString idProducto)
{
    const CarritoItem *it = _carrito.linea(idProducto);
    if (!it)
        co_return;
    QPointer<VentasPage> self(this);
    const auto resultado = co_await DialogoPrecioManual::pedir(
        this, it->producto.nombre, it->producto.precioVenta, it->precioUnitario(_carrito.nivel()),
        it->precioManual.has_value());
    if (self && resultado)
        establecerPrecioManual(idProducto, resultado->precio);
}

QCoro::Task<> VentasPage::abrirSelectorCliente()
{
    if (_clientes.isEmpty())
        co_return;
    QPointer<VentasPage> self(this);
    std::optional<Cliente> cliente = co_await DialogoElegirCliente::pedir(this, _clientes);
    if (self && cliente)
        elegirCliente(std::move(cliente));
}

// ---- completion hooks --------------------------------------------------------------------------

QCoro::Task<> VentasPage::_finalizarVenta()
{
    emit finalizarVentaSolicitada();
    VentaACobrar pedido{_companyId, _nombreCajero, _carrito, _idUsuario};
    return _cobro->finalizarVenta(std::move(pedido));
}

QCoro::Task<> VentasPage::_enviarReciboPorCorreo()
{
    return _cobro->enviarReciboPorCorreo();
}

void VentasPage::establecerProcesando(bool procesando)
{
    _procesando = procesando;
    _redibujarTotales();
}

void VentasPage::establecerMensajeError(std::optional<QString> mensaje)
{
    _mensajeError = std::move(mensaje);
    _errorDeCarga = false;
    // Where the cashier looks, above the total and the button: a card at the top would push the
    // working area down, or stand out of view above it.
    if (_mensajeError)
        mostrarMensaje(this, *_mensajeError, TipoMensaje::error, std::chrono::seconds(8));
    _redibujarAvisos();
}

void VentasPage::establecerMensajeVenta(std::optional<QString> mensaje, bool conEnvioPorCorreo)
{
    _mensajeVenta = std::move(mensaje);
    _conEnvioPorCorreo = _mensajeVenta && conEnvioPorCorreo;
    _redibujarAvisos();
}

void VentasPage::establecerEnviandoCorreo(bool enviando)
{
    _enviandoCorreo = enviando;
    _redibujarAvisos();
}

// ---- redraws -----------------------------------------------------------------------------------

void VentasPage::_redibujar()
{
    _redibujarAvisos();
    _redibujarInfo();
    _redibujarCarrito();
}

void VentasPage::_redibujarAvisos()
{
    botonRecargar()->setEnabled(!_cargandoProductos);
    _avisoCache->setVisible(_mostrandoCache);
    _tarjetaVenta->setVisible(_mensajeVenta.has_value());
    _textoVenta->setText(_mensajeVenta.value_or(QString()));
    _enviarCorreo->setVisible(_conEnvioPorCorreo && !_enviandoCorreo);
    _enviandoIndicador->setVisible(_conEnvioPorCorreo && _enviandoCorreo);
    // Only a failed load shows its card (with "Reintentar"); a sale's refusal floats.
    _tarjetaError->setVisible(_mensajeError.has_value() && _errorDeCarga);
    _textoError->setText(_mensajeError.value_or(QString()));
    _reintentar->setVisible(_errorDeCarga);
    // Once the first products are in, the cards show while the rest arrives.
    const bool esperando = _cargandoProductos && _productosRecibidos == 0;
    _tarjetaCargando->setVisible(esperando);
    // Hidden, the search field would pass the cursor on to whatever control follows it; the
    // page keeps it meanwhile, so that the end of the load gives it back.
    if (esperando && _cuerpo->isAncestorOf(window()->focusWidget()))
        setFocus(Qt::OtherFocusReason);
    _cuerpo->setVisible(!esperando);
}

void VentasPage::_redibujarInfo()
{
    const std::optional<Cliente> &cliente = _carrito.cliente();
    _chipProductos->establecerTexto(
        formatearCantidad(_selector->cantidadProductos(), u"%1 producto"_s, u"%1 productos"_s));
    _chipPublicoGeneral->setChecked(!cliente);
    _elegirCliente->setText(cliente ? cliente->nombre : u"Elegir cliente"_s);
    _elegirCliente->setEnabled(!_cargandoClientes);
    _clienteSeleccionado->setVisible(cliente.has_value());
    if (cliente)
        _clienteSeleccionado->setText(u"Cliente seleccionado: %1"_s.arg(cliente->nombre));
    _redibujarNiveles();
    _redibujarTotales();
}

void VentasPage::_redibujarNiveles()
{
    _bloqueNivel->setVisible(!_niveles.isEmpty());
    const std::optional<NivelPrecio> &elegido = _carrito.nivel();

    // Built again only when the list changes; the choice is marked on every redraw, since a
    // click toggles a chip by itself.
    QLayout *flujo = _chipsNivel->layout();
    if (_versionNivelesEnChips != _versionNiveles) {
        _versionNivelesEnChips = _versionNiveles;
        vaciarLayout(flujo);
        if (!_niveles.isEmpty()) {
            auto *publico = crearChipEleccion(u"Precio público"_s, false, _chipsNivel);
            connect(publico, &QPushButton::clicked, this, [this] { elegirNivel(std::nullopt); });
            flujo->addWidget(publico);
        }
        for (const NivelPrecio &nivel : std::as_const(_niveles)) {
            auto *chip = crearChipEleccion(etiquetaNivelVenta(nivel), false, _chipsNivel);
            chip->setProperty("idNivel", nivel.idNivel);
            connect(chip, &QPushButton::clicked, this, [this, nivel] { elegirNivel(nivel); });
            flujo->addWidget(chip);
        }
    }
    for (QPushButton *chip : widgetsDe<QPushButton>(flujo)) {
        const QVariant id = chip->property("idNivel");
        chip->setChecked(id.isValid() ? elegido && elegido->idNivel == id.toString() : !elegido);
    }
}

void VentasPage::_redibujarCarrito()
{
    _panel->mostrar(_carrito);
    _redibujarTotales();
}

void VentasPage::_redibujarTotales()
{
    _chipUnidades->establecerTexto(
        formatearCantidad(_carrito.unidades(), u"%1 unidad"_s, u"%1 unidades"_s));
    _chipTotal->establecerTexto(u"Total: %1"_s.arg(textoMonto(_carrito.total())));
    _panel->mostrarTotales(_carrito);
    _panel->establecerProcesando(_procesando);
}

QPushButton *VentasPage::botonFinalizar() const
{
    return _panel->boton();
}

QList<ProductCard *> VentasPage::tarjetasProductos() const
{
    return _selector->tarjetas();
}

QList<CartItemCard *> VentasPage::tarjetasCarrito() const
{
    return _panel->tarjetas();
}

} // namespace tvx
