/*
 * Loads the dashboard's data and draws it. cargar() sends the four list requests together, stores
 * the answers in _estado, then asks for three extras in turn, calling _reconstruir() after each
 * step. _reconstruir() draws from _estado and remakes most of the column, but keeps the metric
 * grids and the quick actions between calls. guardia() numbers each load, so that one no longer
 * current stops before it writes. The user's choices leave the page through the two callbacks
 * given to the constructor.
 */
#include "pages/dashboard/dashboard_page.h"

#include "core/models/cliente.h"
#include "core/models/dashboard_resumen.h"
#include "core/models/producto.h"
#include "core/models/proveedor.h"
#include "core/models/resultado_alertas.h"
#include "core/models/usuario.h"
#include "core/navigation/seccion.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/network/lista_en_segundo_plano.h"
#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/cliente_service.h"
#include "core/services/inventario_service.h"
#include "core/services/onboarding_dismiss.h"
#include "core/services/onboarding_service.h"
#include "core/services/producto_service.h"
#include "core/services/proveedor_service.h"
#include "core/services/reportes_service.h"
#include "core/services/usuario_service.h"
#include "core/utils/en_segundo_plano.h"
#include "core/utils/formato.h"
#include "core/utils/json.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/dashboard/cifras_dashboard.h"
#include "pages/dashboard/piezas_dashboard.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// Window width from which the two lower panels sit side by side.
constexpr int kAnchoPanelesLado = 1100;
constexpr int kAnchoMinimoMetrica = 260;
constexpr int kEspacio = 16;

// A request's answer or its failure, so that requests sent together are all awaited.
template <typename T> struct ResultadoPedido
{
    // After resultadoPedido() exactly one of the two is set, so a caller that finds no falla may
    // dereference valor.
    std::optional<T> valor;
    std::exception_ptr falla;
};

// Catches whatever the request throws and keeps it as a value, so awaiting the wrapper does not
// throw the request's failure. The caller can then await several in a row and decide about
// failures at the end.
template <typename T> QCoro::Task<ResultadoPedido<T>> resultadoPedido(QCoro::Task<T> pedido)
{
    ResultadoPedido<T> resultado;
    try {
        resultado.valor = co_await std::move(pedido);
    } catch (...) {
        resultado.falla = std::current_exception();
    }
    co_return resultado;
}

// The users list is an administrator's request; other roles get 403 for it.
bool sinAccesoALista(const std::exception_ptr &falla)
{
    // A failure that is not a network exception gives none here, and so never passes for a lack of
    // access.
    const std::optional<NetworkException> error = networkExceptionDe(falla);
    return error && error->statusCode == 403;
}

} // namespace

// What the page shows, apart from the widgets themselves. Before the first load usuarios holds an
// empty list and not none, so its tile reads 0 and not a dash.
struct DashboardPage::Estado
{
    std::optional<QString> error;
    ResumenStock stock;
    QList<Cliente> clientes;
    QList<Proveedor> proveedores;
    // None when this role may not read the users list.
    std::optional<QList<Usuario>> usuarios{QList<Usuario>()};
    // The three extras are none until their first good answer; the page leaves out the card of one
    // that is missing.
    std::optional<DashboardResumen> resumen;
    std::optional<ResumenAlertas> resumenAlertas;
    std::optional<EstadoOnboarding> estadoOnboarding;
    bool onboardingOculto = false;
    bool bannerCerrado = false;
    std::optional<QDateTime> ultimaActualizacion;
};

DashboardPage::DashboardPage(QString companyId, QString companyName,
                             std::function<void(Seccion)> onNavegar,
                             std::function<void()> onCerrarSesion, bool esDispositivoPin,
                             QWidget *parent)
    : PaginaSeccion(u"Dashboard"_s, QString(), QString(), parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _onNavegar(std::move(onNavegar)), _onCerrarSesion(std::move(onCerrarSesion)),
      _esDispositivoPin(esDispositivoPin), _estado(std::make_unique<Estado>())
{
    // The page draws its own header card, below the banner and the first-steps card.
    encabezado()->hide();
    // Read once, here; later only ocultarOnboarding() changes the field.
    _estado->onboardingOculto = OnboardingDismiss::estaOculto();

    auto *cuerpo = new QWidget;
    _cuerpo = new QVBoxLayout(cuerpo);
    _cuerpo->setContentsMargins(0, 0, 0, 0);
    _cuerpo->setSpacing(kEspacio);
    agregar(cuerpo);
    // Draws the page at once with empty figures. The constructor requests no data; that is left to
    // cargar().
    _reconstruir();
}

// Defined here, where Estado is a complete type, because unique_ptr needs that to delete it.
DashboardPage::~DashboardPage() = default;

void DashboardPage::establecerDispositivoPin(bool esDispositivoPin)
{
    if (_esDispositivoPin == esDispositivoPin)
        return;
    _esDispositivoPin = esDispositivoPin;
    // The quick actions depend on the device: made again.
    if (_panelAcciones) {
        // Taking a widget out of a layout neither hides nor deletes it: it would stay visible as a
        // child of the body. Deletion waits for the event loop, in case one of the panel's own
        // signals is still running.
        _cuerpo->removeWidget(_panelAcciones);
        _panelAcciones->hide();
        _panelAcciones->deleteLater();
    }
    // Null is what makes _reconstruir() build the panel again, with the new flag. _acciones lives
    // inside the panel, so both are cleared together.
    _panelAcciones = nullptr;
    _acciones = nullptr;
    _reconstruir();
}

CifrasDashboard DashboardPage::cifras() const
{
    return calcularCifras(_estado->stock, _estado->clientes, _estado->proveedores,
                          _estado->usuarios);
}

QToolButton *DashboardPage::botonActualizar() const
{
    // The button is remade with the header at each rebuild, so the pointer holds only until the
    // next one.
    return _actualizar;
}

DashboardQuickActions *DashboardPage::accionesRapidas() const
{
    // Unlike the other pieces returned here, this one survives rebuilds and is replaced only when
    // the kind of device changes.
    return _acciones;
}

PanelCard *DashboardPage::panelEstado() const
{
    return _panelEstado;
}

PanelCard *DashboardPage::panelAlertas() const
{
    return _panelAlertas;
}

std::optional<QString> DashboardPage::error() const
{
    return _estado->error;
}

void DashboardPage::cerrarBanner()
{
    // Lasts until the next cargar(), which clears the flag and lets the banner return if there are
    // still alerts.
    _estado->bannerCerrado = true;
    _reconstruir();
}

void DashboardPage::ocultarOnboarding()
{
    // The choice is kept in two places: OnboardingDismiss, which a later page reads when it is
    // built, and the field, which this page's rebuilds read.
    OnboardingDismiss::ocultar();
    _estado->onboardingOculto = true;
    _reconstruir();
}

void DashboardPage::_navegar(Seccion seccion)
{
    if (_onNavegar)
        _onNavegar(seccion);
}

namespace {

// The stock figures of the catalogue. While another section loads the catalogue, or once one
// has loaded it (the app keeps it then), the shared load is summed up: it streams, and what did
// not change is the kept list itself. Else the answer is summed up on the pool: at 100,000
// products neither its tree nor its decoded list is kept, and nothing is once the page is gone.
QCoro::Task<ResumenStock> resumenDeProductos(QString idEmpresa, QObject *pagina)
{
    if (catalogoEnCurso(idEmpresa) || CatalogoCompartido::de(idEmpresa)) {
        auto carga = productosDelCatalogo(idEmpresa, pagina);
        QList<Producto> productos = co_await std::move(carga);
        // The list is moved into the lambda, so the worker owns it and the long sum stays off the
        // interface thread.
        auto suma =
            enSegundoPlano([productos = std::move(productos)] { return resumirStock(productos); });
        const ResumenStock resumen = co_await std::move(suma);
        co_return resumen;
    }
    OpcionesSolicitud opciones;
    opciones.cancelacion = std::make_shared<Cancelacion>();
    // Destroying the page cancels the request. The queued connection makes the cancellation run
    // later from the event loop, not inside the page's destructor.
    QObject::connect(pagina, &QObject::destroyed, opciones.cancelacion.get(),
                     &Cancelacion::cancelar, Qt::QueuedConnection);
    const QString ruta = ProductoService::rutaProductos(idEmpresa);
    // Each chunk is decoded and reduced to its sum straight away, so its products, save the few
    // critical ones, are freed before the sum is joined. The joining has to follow list order,
    // because unir() puts the ties of its argument last.
    auto resumir = [](const Json &trozo) { return resumirStock(leerLista<Producto>(trozo)); };
    auto unir = [](ResumenStock &total, const ResumenStock &siguiente) { total.unir(siguiente); };
    auto lectura = obtenerResumenEnSegundoPlano<ResumenStock>(ruta, resumir, unir, opciones);
    const ResumenStock resumen = co_await std::move(lectura);
    co_return resumen;
}

} // namespace

QCoro::Task<> DashboardPage::cargar()
{
    // Turns null if the page is deleted during a wait. After each wait self must be tested first,
    // because guardia() is itself a member call.
    QPointer<DashboardPage> self(this);
    // The number identifies this load. It is checked after each wait, so that a load which is no
    // longer the current one leaves _estado to its successor.
    const int numero = guardia().iniciar();
    // Cleared and drawn before any request is made, so an old error does not stay on screen while
    // the new load runs.
    _estado->error.reset();
    _estado->bannerCerrado = false;
    _reconstruir();

    // The four lists go out together.
    ClienteService clienteService;
    ProveedorService proveedorService;
    UsuarioService usuarioService;
    // QCoro tasks start when they are called, so all four requests are under way before the first
    // co_await. Waiting for them in turn then takes about as long as the slowest one, not the sum
    // of the four.
    auto tareaProductos = resultadoPedido(resumenDeProductos(_companyId, this));
    auto tareaClientes = resultadoPedido(clienteService.obtenerClientes(_companyId));
    auto tareaProveedores = resultadoPedido(proveedorService.obtenerProveedores(_companyId));
    auto tareaUsuarios = resultadoPedido(usuarioService.obtenerUsuarios(_companyId));
    ResultadoPedido<ResumenStock> productos = co_await std::move(tareaProductos);
    ResultadoPedido<QList<Cliente>> clientes = co_await std::move(tareaClientes);
    ResultadoPedido<QList<Proveedor>> proveedores = co_await std::move(tareaProveedores);
    ResultadoPedido<QList<Usuario>> usuarios = co_await std::move(tareaUsuarios);
    if (!self || !guardia().vigente(numero))
        co_return;

    // Every role lands here: a role that may not read the users just goes without their figures.
    const bool usuariosVedados = usuarios.falla && sinAccesoALista(usuarios.falla);
    // Only the first failure in this order is reported and shown: if customers and suppliers both
    // fail, the message is the one for customers. A 403 for the users counts as no failure, while
    // any other users error stops the load.
    std::exception_ptr falla = productos.falla    ? productos.falla
                               : clientes.falla    ? clientes.falla
                               : proveedores.falla ? proveedores.falla
                               : usuariosVedados   ? nullptr
                                                   : usuarios.falla;
    if (falla) {
        reportarSalvoConexion(falla);
        // None of the new lists is stored on this path, even those that arrived. The previous
        // figures and time of update stay on screen under the error, and the extras are not
        // requested.
        _estado->error = mensajeDeError(falla);
        guardia().terminar(numero);
        _reconstruir();
        co_return;
    }
    // With no failure left, these three values are certain to be set. usuarios is moved as an
    // optional, without dereferencing, because a 403 leaves it as none.
    _estado->stock = std::move(*productos.valor);
    _estado->clientes = std::move(*clientes.valor);
    _estado->proveedores = std::move(*proveedores.valor);
    _estado->usuarios = std::move(usuarios.valor);
    _estado->ultimaActualizacion = QDateTime::currentDateTime();
    // Shows the main figures without waiting for the extras. The load is not closed yet: the same
    // number still guards the next three requests.
    _reconstruir();

    // Then, one after the other, the three extras; each fails quietly and keeps its last value.
    ReportesService reportesService;
    auto tareaResumen = resultadoPedido(reportesService.obtenerDashboard(_companyId));
    ResultadoPedido<DashboardResumen> resumen = co_await std::move(tareaResumen);
    if (!self || !guardia().vigente(numero))
        co_return;
    if (resumen.valor)
        _estado->resumen = std::move(resumen.valor);
    else
        reportarSalvoConexion(resumen.falla);
    _reconstruir();

    InventarioService inventarioService;
    auto tareaAlertas = resultadoPedido(inventarioService.obtenerAlertasStock(_companyId));
    ResultadoPedido<ResultadoAlertas> alertas = co_await std::move(tareaAlertas);
    if (!self || !guardia().vigente(numero))
        co_return;
    // Only the summary is kept, as the banner needs nothing else; the rest of the answer is
    // dropped.
    if (alertas.valor)
        _estado->resumenAlertas = alertas.valor->resumen;
    else
        reportarSalvoConexion(alertas.falla);
    _reconstruir();

    OnboardingService onboardingService;
    auto tareaOnboarding = resultadoPedido(onboardingService.obtenerEstado());
    ResultadoPedido<EstadoOnboarding> onboarding = co_await std::move(tareaOnboarding);
    // Here terminar() takes the place of vigente(): it closes the load and its answer tells
    // whether to go on. It comes before the last rebuild, so that the page is drawn with the load
    // already closed.
    if (!self || !guardia().terminar(numero))
        co_return;
    if (onboarding.valor)
        _estado->estadoOnboarding = onboarding.valor;
    else
        reportarSalvoConexion(onboarding.falla);
    _reconstruir();
}

void DashboardPage::_reconstruir()
{
    // These widgets are about to go. The pointers are cleared first, so that neither an accessor
    // nor _acomodarPaneles(), which a resize can call, finds a deleted widget.
    _tarjeta = nullptr;
    _actualizar = nullptr;
    _panelEstado = nullptr;
    _panelAlertas = nullptr;
    _filaPaneles = nullptr;
    // A rebuild runs at each step of a load: the pieces that are costly to make and whose
    // content barely changes are taken out before the rest goes, and put back in their place.
    for (QWidget *fijo : {_rejillaConteos.data(), _rejillaStock.data(), _panelAcciones.data()})
        if (fijo)
            _cuerpo->removeWidget(fijo);
    vaciarLayout(_cuerpo);

    // The figures are worked out once per rebuild and shared by the tiles, the critical products,
    // the status rows and the alerts, so they agree with one another.
    const Estado &e = *_estado;
    const CifrasDashboard c = cifras();
    QWidget *cuerpo = _cuerpo->parentWidget();

    if (e.resumenAlertas && e.resumenAlertas->totalAlertas >= 1 && !e.bannerCerrado)
        _cuerpo->addWidget(new BannerAlertasStock(
            *e.resumenAlertas, [this] { _navegar(Seccion::inventario); },
            [this] { cerrarBanner(); }, cuerpo));

    // The card stays until there are both products and sales: with products but no sale yet it is
    // still shown.
    if (e.estadoOnboarding && !e.onboardingOculto &&
        !(e.estadoOnboarding->tieneProductos && e.estadoOnboarding->tieneVentas)) {
        _tarjeta = new TarjetaOnboarding(
            *e.estadoOnboarding, [this](Seccion seccion) { _navegar(seccion); },
            [this] { ocultarOnboarding(); }, cuerpo);
        _cuerpo->addWidget(_tarjeta);
    }

    _cuerpo->addWidget(_crearEncabezado());

    if (e.resumen)
        _cuerpo->addWidget(new ResumenVentasHoyCard(
            *e.resumen, [this] { _navegar(Seccion::reportes); }, cuerpo));
    if (cargando())
        _cuerpo->addWidget(_crearTarjetaCargando());
    if (e.error)
        _cuerpo->addWidget(_crearTarjetaError());

    struct Metrica
    {
        QString titulo;
        QString valor;
        QString leyenda;
        Icono icono;
        QRgb acento;
    };
    // The order counts: the first four go to the upper grid and the rest to the lower one, and
    // later rebuilds match cards to this list by index. A new metric has to respect both the split
    // and the order.
    const QList<Metrica> metricas{
        {u"Productos"_s, formatearEntero(c.productosTotal), u"En inventario"_s, Icono::caja,
         colores::primario},
        {u"Clientes"_s, formatearEntero(c.clientesTotal), u"Registrados"_s, Icono::personas,
         colores::terciario},
        {u"Proveedores"_s, formatearEntero(c.proveedoresTotal), u"Activos"_s, Icono::camion,
         colores::aviso},
        {u"Usuarios"_s, c.usuariosTotal ? formatearEntero(*c.usuariosTotal) : u"—"_s,
         u"Con acceso"_s, Icono::gafete, colores::secundario},
        {u"Stock total"_s, formatearEntero(c.stockTotal), u"Unidades"_s, Icono::categoria,
         colores::informacion},
        {u"Stock bajo"_s, formatearEntero(c.stockBajoTotal), u"Productos"_s, Icono::advertencia,
         colores::error},
        {u"Inventario"_s, formatearMoneda(c.valorInventario), u"Valor estimado"_s, Icono::pagos,
         colores::exito},
        {u"Salud catálogo"_s, textoPorcentaje(c.stockHealth), u"Stock sano"_s,
         Icono::tendenciaAlza, colores::primario},
    };
    // If either grid is missing both are made again, because _metricas holds the cards of the two.
    // A grid that is left over is hidden at once and deleted later, and the old card pointers are
    // cleared before new ones are added.
    if (!_rejillaConteos || !_rejillaStock) {
        for (QWidget *suelta : {_rejillaConteos.data(), _rejillaStock.data()}) {
            if (suelta) {
                suelta->hide();
                suelta->deleteLater();
            }
        }
        _metricas.clear();
        for (const Metrica &m : metricas)
            _metricas.append(new MetricCard(m.titulo, m.valor, m.leyenda, m.icono, m.acento));
        const QList<QWidget *> conteos(_metricas.cbegin(), _metricas.cbegin() + 4);
        const QList<QWidget *> stock(_metricas.cbegin() + 4, _metricas.cend());
        _rejillaConteos = new ResponsiveCardGrid(conteos, kAnchoMinimoMetrica, kEspacio, cuerpo);
        _rejillaConteos->setObjectName(u"rejillaConteos"_s);
        _rejillaStock = new ResponsiveCardGrid(stock, kAnchoMinimoMetrica, kEspacio, cuerpo);
        _rejillaStock->setObjectName(u"rejillaStock"_s);
    } else {
        // On later rebuilds only the value is refreshed; title, caption, icon and colour stay as
        // they were when the card was made.
        for (qsizetype i = 0; i < _metricas.size(); ++i)
            _metricas.at(i)->establecerValor(metricas.at(i).valor);
    }
    _cuerpo->addWidget(_rejillaConteos);
    _cuerpo->addWidget(_rejillaStock);

    // Made on the first rebuild and again after establecerDispositivoPin() has cleared it;
    // otherwise the same panel is put back.
    if (!_panelAcciones) {
        _acciones = new DashboardQuickActions([this](Seccion seccion) { _navegar(seccion); },
                                              _onCerrarSesion, _esDispositivoPin);
        _panelAcciones = new PanelCard(u"Acciones rápidas"_s, _acciones, cuerpo);
    }
    _cuerpo->addWidget(_panelAcciones);
    _cuerpo->addWidget(new PanelCard(u"Productos críticos"_s,
                                     new CriticalProductsList(c.productosCriticos), cuerpo));

    // The first two rows are real shares; the others are yes or no, written as 1 or 0 to fit the
    // same kind of row.
    QList<OperationalSnapshot::Fila> filas{
        {u"Salud del stock"_s, Icono::exito, c.stockHealth},
        {u"Cobertura operativa"_s, Icono::dashboard, c.operationalCoverage},
        {u"Inventario cargado"_s, Icono::caja, c.productosTotal > 0 ? 1.0 : 0.0},
        {u"Clientes activos"_s, Icono::personas, c.clientesTotal > 0 ? 1.0 : 0.0},
        {u"Proveedores activos"_s, Icono::camion, c.proveedoresTotal > 0 ? 1.0 : 0.0},
    };
    // When the users could not be read the row is left out, since 0 would claim that there are
    // none.
    if (c.usuariosTotal)
        filas.append({u"Usuarios activos"_s, Icono::gafete, *c.usuariosTotal > 0 ? 1.0 : 0.0});
    _filaPaneles = new QWidget(cuerpo);
    _filaPaneles->setObjectName(u"filaPaneles"_s);
    // A plain QBoxLayout, because its direction can be switched later without making the panels
    // again.
    auto *fila = new QBoxLayout(QBoxLayout::TopToBottom, _filaPaneles);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(kEspacio);
    _panelEstado = new PanelCard(u"Estado operativo"_s, new OperationalSnapshot(filas));
    _panelAlertas = new PanelCard(u"Alertas"_s, new AlertsList(c.alerts));
    fila->addWidget(_panelEstado, 1);
    fila->addWidget(_panelAlertas, 1);
    _cuerpo->addWidget(_filaPaneles);
    // The new row starts stacked and no resize event need follow, so the direction for the present
    // width is set here.
    _acomodarPaneles();
}

QWidget *DashboardPage::_crearEncabezado()
{
    // Made without a parent: adding it to the column's layout gives it one, and from then on the
    // body owns it.
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"encabezadoDashboard"_s);
    marcarComoTarjeta(tarjeta);
    auto *fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(20, 18, 20, 18);
    fila->setSpacing(14);
    fila->addWidget(imagenIcono(Icono::dashboard, 32, QColor(colores::primario), tarjeta), 0, Qt::AlignTop);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(4);
    QLabel *titulo = crearEtiqueta(u"Dashboard"_s, tarjeta);
    titulo->setFont(fuente(tema::textoTitulo, QFont::ExtraBold));
    textos->addWidget(titulo);
    QLabel *subtitulo =
        crearEtiqueta(u"Vista general de la operación de %1."_s.arg(_companyName), tarjeta);
    subtitulo->setObjectName(u"subtituloDashboard"_s);
    colorearEtiqueta(subtitulo, colorConOpacidad(colores::texto, 0.72));
    textos->addWidget(subtitulo);
    // Absent until a load has brought the lists. A failed reload does not remove it, as the
    // earlier time is kept.
    if (_estado->ultimaActualizacion) {
        // The same words whatever the age of the data.
        QLabel *actualizado = crearEtiqueta(u"Actualizado hace unos momentos"_s, tarjeta);
        actualizado->setObjectName(u"actualizado"_s);
        actualizado->setFont(fuente(tema::textoPequeno));
        colorearEtiqueta(actualizado, QColor(colores::gris));
        textos->addWidget(actualizado);
    }
    fila->addLayout(textos, 1);

    _actualizar = new QToolButton(tarjeta);
    _actualizar->setObjectName(u"actualizar"_s);
    _actualizar->setToolTip(u"Actualizar"_s);
    _actualizar->setIcon(icono(Icono::refrescar, QColor(colores::primario)));
    _actualizar->setIconSize(QSize(22, 22));
    _actualizar->setAutoRaise(true);
    // Set only when the button is made, so it takes a rebuild at the end of the load to enable it
    // again.
    _actualizar->setEnabled(!cargando());
    connect(_actualizar, &QToolButton::clicked, this, &PaginaSeccion::recargar);
    fila->addWidget(_actualizar, 0, Qt::AlignVCenter);

    QPushButton *nuevaVenta = crearBoton(u"Nueva venta"_s, VarianteBoton::lleno, tarjeta);
    nuevaVenta->setObjectName(u"nuevaVenta"_s);
    nuevaVenta->setIcon(icono(Icono::puntoDeVenta, QColor(colores::sobrePrimario)));
    connect(nuevaVenta, &QPushButton::clicked, this, [this] { _navegar(Seccion::ventas); });
    fila->addWidget(nuevaVenta, 0, Qt::AlignVCenter);
    return tarjeta;
}

QWidget *DashboardPage::_crearTarjetaCargando()
{
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"cargando"_s);
    marcarComoTarjeta(tarjeta);
    auto *fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(18, 22, 18, 22);
    fila->addStretch(1);
    fila->addWidget(new IndicadorCircular(32, tarjeta));
    fila->addStretch(1);
    return tarjeta;
}

// Reads the error without testing it, so it may only be called while _estado->error is set, as
// _reconstruir() makes sure.
QWidget *DashboardPage::_crearTarjetaError()
{
    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(u"avisoError"_s);
    marcarComoTarjeta(tarjeta);
    auto *fila = new QHBoxLayout(tarjeta);
    fila->setContentsMargins(18, 14, 18, 14);
    fila->setSpacing(12);
    fila->addWidget(imagenIcono(Icono::advertencia, 22, QColor(colores::error), tarjeta), 0, Qt::AlignVCenter);
    QLabel *texto = crearEtiqueta(*_estado->error, tarjeta);
    texto->setObjectName(u"textoError"_s);
    texto->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(texto, QColor(colores::error));
    fila->addWidget(texto, 1);
    QPushButton *reintentar = crearBoton(u"Reintentar"_s, VarianteBoton::contorno, tarjeta);
    reintentar->setObjectName(u"reintentar"_s);
    connect(reintentar, &QPushButton::clicked, this, &PaginaSeccion::recargar);
    fila->addWidget(reintentar, 0, Qt::AlignVCenter);
    return tarjeta;
}

// Compares the width of the whole window, not that of the page: at 1099 the panels are stacked, at
// 1100 they sit side by side. Called after each rebuild and each resize.
void DashboardPage::_acomodarPaneles()
{
    if (!_filaPaneles)
        return;
    // The cast holds because _reconstruir() gives this row a QBoxLayout; a change of layout type
    // there must be matched here.
    auto *fila = static_cast<QBoxLayout *>(_filaPaneles->layout());
    fila->setDirection(window()->width() >= kAnchoPanelesLado ? QBoxLayout::LeftToRight
                                                              : QBoxLayout::TopToBottom);
}

// A resize only turns the existing row; it does not rebuild the page, which would be costly while
// a window is being dragged.
void DashboardPage::resizeEvent(QResizeEvent *evento)
{
    PaginaSeccion::resizeEvent(evento);
    _acomodarPaneles();
}

} // namespace tvx
