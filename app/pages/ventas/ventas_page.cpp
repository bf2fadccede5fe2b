#include "pages/ventas/ventas_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/auth_session.h"
#include "core/services/sonido_service.h"
#include "core/utils/busqueda.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/active_company_banner.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/debounceador.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/iconos.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/ventas/cart_item_card.h"
#include "pages/ventas/cobro_venta.h"
#include "pages/ventas/dialogos_carrito.h"
#include "pages/ventas/piezas_ventas.h"
#include "pages/ventas/product_card.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

constexpr int anchoMinimoTarjetaProducto = 220;

QLabel *tituloSeccion(const QString &texto, QWidget *padre, int tamano = tema::textoGrande)
{
    auto *titulo = new QLabel(padre);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setText(texto);
    titulo->setFont(fuente(tamano, QFont::Bold));
    return titulo;
}

QString etiquetaNivel(const NivelPrecio &nivel)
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
    : QWidget(padre), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _debounceador(new Debounceador(this))
{
    _cobro = new CobroVenta(this);
    setObjectName(u"ventasPage"_s);
    setStyleSheet(hojaEstiloVentas());
    _construir();
    _amplio = width() < anchoAmplio; // the opposite, so that the first call lays out
    _aplicarAncho();
    _redibujar();
}

VentasPage::~VentasPage()
{
    _debounceador->dispose();
}

void VentasPage::_construir()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFrameShape(QFrame::NoFrame);
    raiz->addWidget(_scroll);

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(24, 24, 24, 24);
    columna->setSpacing(16);

    // 1. Header.
    _recargar = crearBoton(u"Recargar"_s, VarianteBoton::tonal);
    _recargar->setIcon(icono(Icono::refrescar, QColor(0xFFE9DDFF)));
    connect(_recargar, &QPushButton::clicked, this, [this] {
        if (!_cargandoProductos)
            lanzarSinEsperar(_cargarProductos());
    });
    columna->addWidget(new PageHeader(
        u"Ventas"_s, u"Busca productos, arma el carrito y finaliza la venta."_s, _recargar));

    // 2. Company.
    columna->addWidget(new ActiveCompanyBanner(_companyName));

    // 3. Chips, customer, level and discount.
    columna->addWidget(new SectionCard(_construirSeccionInfo()));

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
    columna->addWidget(_avisoCache);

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
    columna->addWidget(_tarjetaVenta);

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
                lanzarSinEsperar(_cargarProductos());
        });
        fila->addWidget(_reintentar, 0, Qt::AlignVCenter);
    }
    columna->addWidget(_tarjetaError);

    // 7. Loading, or the products and the cart.
    _tarjetaCargando = tarjetaSimple(nullptr);
    {
        auto *fila = new QHBoxLayout(_tarjetaCargando);
        fila->setContentsMargins(18, 32, 18, 32);
        fila->addStretch(1);
        fila->addWidget(new IndicadorCircular(36, _tarjetaCargando));
        fila->addStretch(1);
    }
    columna->addWidget(_tarjetaCargando);

    _cuerpo = new QWidget;
    _filaCuerpo = new QBoxLayout(QBoxLayout::LeftToRight, _cuerpo);
    _filaCuerpo->setContentsMargins(0, 0, 0, 0);
    _filaCuerpo->setSpacing(16);
    _seccionProductos = new SectionCard(_construirSeccionProductos());
    _panelCarrito = new SectionCard(_construirPanelCarrito());
    _filaCuerpo->addWidget(_seccionProductos, 3, Qt::AlignTop);
    _filaCuerpo->addWidget(_panelCarrito, 2, Qt::AlignTop);
    columna->addWidget(_cuerpo);
    columna->addStretch(1);

    _scroll->setWidget(contenido);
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
    _filaBloques->addWidget(_bloqueNivel, 1, Qt::AlignTop);

    // Discount.
    _descuento = new QLineEdit(u"0"_s);
    _descuento->setObjectName(u"descuento"_s);
    _descuento->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto *campoDescuento = crearCampoEtiquetado(u"Descuento total ($)"_s, _descuento, contenido);
    campoDescuento->setFixedWidth(220);
    _errorDescuento = agregarErrorCampo(campoDescuento);
    vigilarMonto(_descuento, _errorDescuento);
    connect(_descuento, &QLineEdit::textChanged, this, [this] { _redibujarTotales(); });
    _filaBloques->addWidget(campoDescuento, 0, Qt::AlignTop | Qt::AlignLeft);

    columna->addLayout(_filaBloques);
    return contenido;
}

QWidget *VentasPage::_construirSeccionProductos()
{
    auto *contenido = new QWidget;
    _columnaProductos = new QVBoxLayout(contenido);
    _columnaProductos->setContentsMargins(0, 0, 0, 0);
    _columnaProductos->setSpacing(12);

    auto *cabeza = new QHBoxLayout;
    cabeza->addWidget(tituloSeccion(u"Productos"_s, contenido));
    cabeza->addStretch(1);
    _visibles = new QLabel(contenido);
    _visibles->setObjectName(u"visibles"_s);
    colorearTexto(_visibles, QColor(colores::textoSecundario));
    cabeza->addWidget(_visibles);
    _columnaProductos->addLayout(cabeza);

    _busqueda = new QLineEdit(contenido);
    _busqueda->setObjectName(u"buscarProducto"_s);
    _busqueda->setPlaceholderText(u"Buscar producto"_s);
    _busqueda->setAccessibleName(u"Buscar producto"_s);
    _busqueda->setClearButtonEnabled(true);
    _busqueda->addAction(icono(Icono::buscar), QLineEdit::LeadingPosition);
    connect(_busqueda, &QLineEdit::textEdited, this,
            [this] { _debounceador->ejecutar([this] { buscarAhora(); }); });
    // A scanner types the code and Enter at once: the scan reads the field as it is, without
    // waiting for the debouncer.
    connect(_busqueda, &QLineEdit::returnPressed, this, &VentasPage::_intentarAgregarPorEscaneo);
    _columnaProductos->addWidget(_busqueda);
    _ayudaBusqueda = new QLabel(contenido);
    _ayudaBusqueda->setObjectName(u"ayudaBusqueda"_s);
    _ayudaBusqueda->setFont(fuente(tema::textoPequeno));
    _ayudaBusqueda->setWordWrap(true);
    colorearTexto(_ayudaBusqueda, QColor(colores::textoSecundario));
    _columnaProductos->addWidget(_ayudaBusqueda);

    _rejilla = new QWidget(contenido);
    new CuadriculaLayout(anchoMinimoTarjetaProducto, 16, _rejilla);
    _columnaProductos->addWidget(_rejilla);

    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false,
        [this] {
            _lote.retroceder();
            _redibujarProductos();
            desplazarArriba(_scroll);
        },
        [this] {
            _lote.avanzar();
            _redibujarProductos();
            desplazarArriba(_scroll);
        },
        contenido);
    _columnaProductos->addWidget(_paginacion);
    return contenido;
}

QWidget *VentasPage::_construirPanelCarrito()
{
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);

    auto *cabeza = new QHBoxLayout;
    cabeza->setSpacing(10);
    cabeza->addWidget(tituloSeccion(u"Carrito"_s, contenido));
    _nivelCarrito = crearPildora(QString(), contenido);
    _nivelCarrito->setObjectName(u"nivelCarrito"_s);
    cabeza->addWidget(_nivelCarrito);
    cabeza->addStretch(1);
    columna->addLayout(cabeza);

    _lineas = new QWidget(contenido);
    _columnaLineas = new QVBoxLayout(_lineas);
    _columnaLineas->setContentsMargins(0, 0, 0, 0);
    _columnaLineas->setSpacing(10);
    columna->addWidget(_lineas);

    _totales = new QWidget(contenido);
    {
        auto *totales = new QVBoxLayout(_totales);
        totales->setContentsMargins(0, 4, 0, 4);
        totales->setSpacing(8);
        auto *divisor = new QFrame(_totales);
        marcarVentas(divisor, "divisor");
        totales->addWidget(divisor);
        _filaSubtotal = new FilaTotal(u"Subtotal"_s, 0, false, true, _totales);
        _filaDescuento = new FilaTotal(u"Descuento"_s, 0, false, false, _totales);
        _filaTotal = new FilaTotal(u"Total"_s, 0, true, true, _totales);
        totales->addWidget(_filaSubtotal);
        totales->addWidget(_filaDescuento);
        totales->addWidget(_filaTotal);
    }
    columna->addWidget(_totales);

    _finalizar = crearBoton(u"Finalizar venta"_s);
    _finalizar->setParent(contenido);
    _finalizar->setObjectName(u"finalizarVenta"_s);
    _finalizar->setIcon(icono(Icono::exito, QColor(colores::sobrePrimario)));
    _finalizar->setMinimumHeight(44);
    connect(_finalizar, &QPushButton::clicked, this, [this] {
        if (!_procesando)
            lanzarSinEsperar(_finalizarVenta());
    });
    columna->addWidget(_finalizar);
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
        // Ignored hints: the two columns split the width 3 to 2, whatever their contents ask.
        for (QWidget *columna : {_seccionProductos, _panelCarrito})
            columna->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _filaBloques->setDirection(QBoxLayout::LeftToRight);
        _bloqueCliente->setFixedWidth(440);
        _ayudaBusqueda->setText(
            u"Nombre, SKU (código único del producto) o escanea el código de barras"_s);
    } else {
        _filaCuerpo->setDirection(QBoxLayout::TopToBottom);
        _filaCuerpo->setStretch(0, 0);
        _filaCuerpo->setStretch(1, 0);
        for (QWidget *columna : {_seccionProductos, _panelCarrito})
            columna->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        _filaBloques->setDirection(QBoxLayout::TopToBottom);
        _bloqueCliente->setMinimumWidth(0);
        _bloqueCliente->setMaximumWidth(QWIDGETSIZE_MAX);
        _ayudaBusqueda->setText(u"Nombre, SKU o escanea el código de barras"_s);
    }
    // In a column each piece takes the full width; in a row they keep to the top.
    const Qt::Alignment alineacion = amplio ? Qt::AlignTop : Qt::Alignment();
    _filaCuerpo->setAlignment(_seccionProductos, alineacion);
    _filaCuerpo->setAlignment(_panelCarrito, alineacion);
    _filaBloques->setAlignment(_bloqueCliente, alineacion);
    _filaBloques->setAlignment(_bloqueNivel, alineacion);
}

void VentasPage::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    _aplicarAncho();
}

// ---- lifecycle and loads -----------------------------------------------------------------------

void VentasPage::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (_iniciada)
        return;
    _iniciada = true;
    enfocarBusqueda(); // a scanner types at once
    lanzarSinEsperar(_cargarSesion());
    lanzarSinEsperar(_cargarClientes());
    lanzarSinEsperar(_cargarProductos());
    lanzarSinEsperar(_cargarNiveles());
}

void VentasPage::enfocarBusqueda()
{
    // Once the page is on screen: a widget not yet shown cannot take the focus.
    QTimer::singleShot(0, _busqueda, [campo = QPointer<QLineEdit>(_busqueda)] {
        if (campo && campo->isVisible())
            campo->setFocus(Qt::OtherFocusReason);
    });
}

void VentasPage::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F5) {
        _recargarTodo();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void VentasPage::_recargarTodo()
{
    lanzarSinEsperar(_cargarClientes());
    lanzarSinEsperar(_cargarProductos());
    lanzarSinEsperar(_cargarNiveles());
}

QCoro::Task<CargaConCache<Producto>> VentasPage::cargarProductosConCache(QString companyId)
{
    return cargarConCache<Producto>(u"/productos/"_s + segmento(companyId), u"productos"_s,
                                    companyId, decodificadorDe<Producto>());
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
    _cargandoProductos = true;
    _mensajeError.reset();
    _errorDeCarga = false;
    _mensajeVenta.reset();
    _conEnvioPorCorreo = false;
    _redibujar();

    std::optional<CargaConCache<Producto>> carga;
    QString error;
    try {
        carga = co_await cargarProductosConCache(_companyId);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (carga) {
        establecerProductos(std::move(carga->datos), true);
        if (carga->desdeCache)
            _mostrandoCache = true;
    } else {
        _mensajeError = error;
        _errorDeCarga = true;
    }
    _cargandoProductos = false;
    _redibujar();
    // The loading state may have taken the cursor out of the search field.
    const QWidget *conFoco = window()->focusWidget();
    if (!qobject_cast<const QLineEdit *>(conFoco) || conFoco == _busqueda)
        enfocarBusqueda();
}

QCoro::Task<> VentasPage::_cargarClientes()
{
    QPointer<VentasPage> self(this);
    const CargaEnCurso enCurso(this, _cargasEnCurso);
    _cargandoClientes = true;
    _redibujarInfo();
    try {
        auto carga = co_await cargarClientesConCache(_companyId);
        if (self) {
            _clientes = std::move(carga.datos);
            if (carga.desdeCache)
                _mostrandoCache = true;
        }
    } catch (...) {
        // The list keeps what it had; the chooser does nothing while it is empty.
        reportarSalvoConexion(std::current_exception());
    }
    if (!self)
        co_return;
    _cargandoClientes = false;
    _redibujarInfo();
    _redibujarAvisos();
}

QCoro::Task<> VentasPage::_cargarNiveles()
{
    QPointer<VentasPage> self(this);
    const CargaEnCurso enCurso(this, _cargasEnCurso);
    try {
        auto carga = co_await cargarNivelesConCache(_companyId);
        if (!self)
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
        sesion = co_await AuthSession().load();
    } catch (...) {
        // Without the stored state the ticket shows no cashier name.
        reportarSalvoConexion(std::current_exception());
    }
    if (self && sesion)
        _nombreCajero = sesion->userName;
}

// ---- products and search -----------------------------------------------------------------------

QStringList VentasPage::_camposBusqueda(const Producto &producto)
{
    QStringList campos{producto.nombre};
    for (const auto *campo : {&producto.sku, &producto.codigoBarras, &producto.numeroParteOem,
                              &producto.marca, &producto.categoria})
        if (*campo)
            campos.append(**campo);
    return campos;
}

void VentasPage::establecerProductos(QList<Producto> productos, bool recalcularTextos)
{
    _productos = std::move(productos);
    if (recalcularTextos) {
        _textosBusqueda.clear();
        _textosBusqueda.reserve(_productos.size());
        for (const Producto &producto : std::as_const(_productos))
            _textosBusqueda.insert(producto.idProducto,
                                   calcularTextoBusqueda(_camposBusqueda(producto)));
    }
    _textosPorPosicion.clear();
    _textosPorPosicion.reserve(_productos.size());
    for (const Producto &producto : std::as_const(_productos)) {
        const auto it = _textosBusqueda.constFind(producto.idProducto);
        _textosPorPosicion.append(
            it != _textosBusqueda.cend() ? *it : calcularTextoBusqueda(_camposBusqueda(producto)));
    }
    ++_versionProductos;
    _redibujarInfo();
    _redibujarProductos();
}

QList<qsizetype> VentasPage::_indicesFiltrados() const
{
    QList<qsizetype> indices;
    const ConsultaBusqueda consulta(_busqueda->text());
    indices.reserve(consulta.vacia() ? _productos.size() : 64);
    for (qsizetype i = 0; i < _productos.size(); ++i)
        if (consulta.vacia() || consulta.coincide(_textosPorPosicion.at(i)))
            indices.append(i);
    return indices;
}

QList<Producto> VentasPage::productosFiltrados() const
{
    QList<Producto> resultado;
    for (const qsizetype i : _indicesFiltrados())
        resultado.append(_productos.at(i));
    return resultado;
}

void VentasPage::buscarAhora()
{
    _lote.reiniciar();
    // Only the product section reads the search text.
    _redibujarProductos();
}

void VentasPage::_intentarAgregarPorEscaneo()
{
    const QString codigo = _busqueda->text().trimmed().toLower();
    if (codigo.isEmpty())
        return;
    const Producto *encontrado = nullptr;
    int coincidencias = 0;
    for (const Producto &producto : std::as_const(_productos)) {
        const bool porCodigo = producto.codigoBarras && producto.codigoBarras->toLower() == codigo;
        const bool porSku = producto.sku && producto.sku->toLower() == codigo;
        if (porCodigo || porSku) {
            encontrado = &producto;
            if (++coincidencias > 1)
                break;
        }
    }
    // None or several: the text stays and filters like any search.
    if (coincidencias != 1)
        return;
    const Producto producto = *encontrado;
    agregarAlCarrito(producto);
    _busqueda->clear();
    _redibujarProductos();
}

// ---- cart --------------------------------------------------------------------------------------

bool VentasPage::descuentoLegible() const
{
    return montoLegible(_descuento->text());
}

double VentasPage::descuentoTotal() const
{
    return parsearDecimal(_descuento->text()).value_or(0.0);
}

double VentasPage::subtotal() const
{
    return subtotalCarrito(_carrito, _nivelElegido);
}

double VentasPage::total() const
{
    return subtotal() - descuentoTotal();
}

qint64 VentasPage::unidadesEnCarrito() const
{
    qint64 unidades = 0;
    for (const CarritoItem &linea : _carrito)
        unidades += linea.cantidad;
    return unidades;
}

void VentasPage::agregarAlCarrito(const Producto &producto)
{
    auto it = std::find_if(_carrito.begin(), _carrito.end(), [&](const CarritoItem &linea) {
        return linea.producto.idProducto == producto.idProducto;
    });
    if (it == _carrito.end())
        _carrito.append(CarritoItem{producto, 1, std::nullopt});
    else if (it->cantidad < cantidadMaxima)
        ++it->cantidad;
    _redibujarCarrito();
    _redibujarProductos();
    SonidoService::instancia().reproducirBeepEscaner();
}

void VentasPage::cambiarCantidad(const QString &idProducto, qint64 cantidad)
{
    if (cantidad < 1 || cantidad > cantidadMaxima)
        return;
    for (CarritoItem &linea : _carrito)
        if (linea.producto.idProducto == idProducto)
            linea.cantidad = cantidad;
    _redibujarCarrito();
}

void VentasPage::quitarDelCarrito(const QString &idProducto)
{
    _carrito.removeIf(
        [&](const CarritoItem &linea) { return linea.producto.idProducto == idProducto; });
    _redibujarCarrito();
}

void VentasPage::establecerPrecioManual(const QString &idProducto, std::optional<double> precio)
{
    for (CarritoItem &linea : _carrito)
        if (linea.producto.idProducto == idProducto)
            linea.precioManual = precio;
    _redibujarCarrito();
}

void VentasPage::elegirCliente(std::optional<Cliente> cliente)
{
    _clienteElegido = std::move(cliente);
    if (_clienteElegido && _clienteElegido->idNivelPrecio) {
        const QString &idNivel = *_clienteElegido->idNivelPrecio;
        const auto it = std::find_if(_niveles.cbegin(), _niveles.cend(),
                                     [&](const NivelPrecio &n) { return n.idNivel == idNivel; });
        if (it != _niveles.cend())
            _nivelElegido = *it;
    }
    _redibujarInfo();
    _redibujarCarrito();
}

void VentasPage::elegirNivel(std::optional<NivelPrecio> nivel)
{
    _nivelElegido = std::move(nivel);
    _redibujarInfo();
    _redibujarCarrito();
}

void VentasPage::vaciarCarrito()
{
    _carrito.clear();
    _descuento->setText(u"0"_s);
    _redibujarCarrito();
}

QCoro::Task<> VentasPage::editarCantidadLinea(QString idProducto)
{
    const auto it = std::find_if(_carrito.cbegin(), _carrito.cend(), [&](const CarritoItem &l) {
        return l.producto.idProducto == idProducto;
    });
    if (it == _carrito.cend())
        co_return;
    QPointer<VentasPage> self(this);
    const std::optional<qint64> cantidad =
        co_await DialogoCantidad::pedir(this, it->producto.nombre, it->cantidad);
    if (self && cantidad)
        cambiarCantidad(idProducto, *cantidad);
}

QCoro::Task<> VentasPage::editarPrecioLinea(QString idProducto)
{
    const auto it = std::find_if(_carrito.cbegin(), _carrito.cend(), [&](const CarritoItem &l) {
        return l.producto.idProducto == idProducto;
    });
    if (it == _carrito.cend())
        co_return;
    QPointer<VentasPage> self(this);
    const auto resultado = co_await DialogoPrecioManual::pedir(
        this, it->producto.nombre, it->producto.precioVenta, it->precioUnitario(_nivelElegido),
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
    return _cobro->finalizarVenta();
}

QCoro::Task<> VentasPage::_enviarReciboPorCorreo()
{
    emit enviarPorCorreoSolicitado();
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
    _redibujarProductos();
    _redibujarCarrito();
}

void VentasPage::_redibujarAvisos()
{
    _recargar->setEnabled(!_cargandoProductos);
    _avisoCache->setVisible(_mostrandoCache);
    _tarjetaVenta->setVisible(_mensajeVenta.has_value());
    _textoVenta->setText(_mensajeVenta.value_or(QString()));
    _enviarCorreo->setVisible(_conEnvioPorCorreo && !_enviandoCorreo);
    _enviandoIndicador->setVisible(_conEnvioPorCorreo && _enviandoCorreo);
    _tarjetaError->setVisible(_mensajeError.has_value());
    _textoError->setText(_mensajeError.value_or(QString()));
    _reintentar->setVisible(_errorDeCarga);
    _tarjetaCargando->setVisible(_cargandoProductos);
    _cuerpo->setVisible(!_cargandoProductos);
}

void VentasPage::_redibujarInfo()
{
    _chipProductos->establecerTexto(formatearEntero(_productos.size()) + u" productos"_s);
    _chipPublicoGeneral->setChecked(!_clienteElegido);
    _elegirCliente->setText(_clienteElegido ? _clienteElegido->nombre : u"Elegir cliente"_s);
    _elegirCliente->setEnabled(!_cargandoClientes);
    _clienteSeleccionado->setVisible(_clienteElegido.has_value());
    if (_clienteElegido)
        _clienteSeleccionado->setText(u"Cliente seleccionado: "_s + _clienteElegido->nombre);
    _redibujarNiveles();
    _redibujarTotales();
}

void VentasPage::_redibujarNiveles()
{
    _bloqueNivel->setVisible(!_niveles.isEmpty());
    _nivelCarrito->setVisible(_nivelElegido.has_value());
    if (_nivelElegido)
        _nivelCarrito->setText(_nivelElegido->nombre);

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
            auto *chip = crearChipEleccion(etiquetaNivel(nivel), false, _chipsNivel);
            chip->setProperty("idNivel", nivel.idNivel);
            connect(chip, &QPushButton::clicked, this, [this, nivel] { elegirNivel(nivel); });
            flujo->addWidget(chip);
        }
    }
    for (QPushButton *chip : widgetsDe<QPushButton>(flujo)) {
        const QVariant id = chip->property("idNivel");
        chip->setChecked(id.isValid() ? _nivelElegido && _nivelElegido->idNivel == id.toString()
                                      : !_nivelElegido);
    }
}

void VentasPage::_redibujarProductos(bool forzar)
{
    const QString consulta = _busqueda->text();
    if (!forzar && _firmaProductos == FirmaProductos{consulta, _lote.pagina(), _versionProductos})
        return;

    const QList<qsizetype> indices = _indicesFiltrados();
    const PaginaVisible<qsizetype> pagina = _lote.paginar(indices);
    _firmaProductos = FirmaProductos{consulta, _lote.pagina(), _versionProductos};

    _visibles->setText(formatearEntero(indices.size()) + u" visibles"_s);
    // One card per place on the page, reused: a keystroke changes texts, not widgets.
    QLayout *rejilla = _rejilla->layout();
    const qsizetype n = pagina.items.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Producto &producto = _productos.at(pagina.items.at(i));
        if (i < rejilla->count()) {
            auto *tarjeta = static_cast<ProductCard *>(rejilla->itemAt(int(i))->widget());
            tarjeta->establecerProducto(producto);
            tarjeta->setVisible(true);
        } else {
            rejilla->addWidget(new ProductCard(
                producto, [this](const Producto &p) { agregarAlCarrito(p); }, _rejilla));
        }
    }
    for (int i = int(n); i < rejilla->count(); ++i)
        rejilla->itemAt(i)->widget()->setVisible(false);
    _tarjetasEnUso = n;
    _rejilla->setVisible(!indices.isEmpty());

    const QString vacio = _productos.isEmpty()
                              ? u"Carga productos para comenzar."_s
                              : u"No hay productos que coincidan con la búsqueda."_s;
    if (indices.isEmpty()) {
        if (!_sinProductos || _sinProductos->mensaje() != vacio) {
            if (_sinProductos) {
                _sinProductos->hide();
                _sinProductos->deleteLater();
            }
            _sinProductos = new EmptyStateCard(vacio, Icono::bandejaVacia);
            _columnaProductos->insertWidget(_columnaProductos->indexOf(_rejilla) + 1,
                                            _sinProductos);
        }
        _sinProductos->show();
    } else if (_sinProductos) {
        _sinProductos->hide();
    }
    _paginacion->actualizar(pagina, indices.size());
}

void VentasPage::_redibujarCarrito()
{
    vaciarLayout(_columnaLineas);
    if (_carrito.isEmpty()) {
        _columnaLineas->addWidget(
            new EmptyStateCard(u"Todavía no agregas productos."_s, Icono::puntoDeVenta, _lineas));
    }
    for (const CarritoItem &linea : std::as_const(_carrito)) {
        const QString id = linea.producto.idProducto;
        const qint64 cantidad = linea.cantidad;
        CartItemCard::Acciones acciones{
            .quitar = [this, id] { quitarDelCarrito(id); },
            .menos = [this, id, cantidad] { cambiarCantidad(id, cantidad - 1); },
            .mas =
                [this, id, cantidad] {
                    if (cantidad < cantidadMaxima)
                        cambiarCantidad(id, cantidad + 1);
                },
            .editarPrecio = [this, id] { lanzarSinEsperar(editarPrecioLinea(id)); },
            .escribirCantidad = [this, id] { lanzarSinEsperar(editarCantidadLinea(id)); },
        };
        _columnaLineas->addWidget(new CartItemCard(linea, _nivelElegido, acciones, _lineas));
    }
    _totales->setVisible(!_carrito.isEmpty());
    _redibujarTotales();
}

void VentasPage::_redibujarTotales()
{
    const double sub = subtotal();
    const double descuento = descuentoTotal();
    _chipUnidades->establecerTexto(formatearEntero(unidadesEnCarrito()) + u" unidades"_s);
    _chipTotal->establecerTexto(u"Total: "_s + textoMonto(sub - descuento));
    _filaSubtotal->establecerMonto(sub);
    _filaDescuento->setVisible(descuento > 0);
    _filaDescuento->establecerMonto(-descuento);
    _filaTotal->establecerMonto(sub - descuento);
    _finalizar->setText(_procesando ? u"Procesando..."_s : u"Finalizar venta"_s);
    _finalizar->setEnabled(!_procesando);
}

QList<ProductCard *> VentasPage::tarjetasProductos() const
{
    return widgetsDe<ProductCard>(_rejilla->layout()).mid(0, _tarjetasEnUso);
}

QList<CartItemCard *> VentasPage::tarjetasCarrito() const
{
    return widgetsDe<CartItemCard>(_columnaLineas);
}

} // namespace tvx
