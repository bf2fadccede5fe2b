#include "main/app_shell.h"

#include "core/navigation/navegador.h"
#include "core/network/auth_session.h"
#include "core/network/catalogo_en_flujo.h"
#include "core/network/company_session.h"
#include "core/network/connectivity_banner.h"
#include "core/network/dispositivo_session.h"
#include "core/network/user_session.h"
#include "core/offline/cola_ventas_service.h"
#include "core/offline/sync_manager.h"
#include "core/offline/ventas_error_banner.h"
#include "core/services/auth_service.h"
#include "core/services/notificaciones_service.h"
#include "core/utils/fechas.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/otro_turno.h"
#include "core/utils/reportar_excepcion.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/tema.h"
#include "main/acceso_restringido.h"
#include "main/nav_drawer.h"
#include "main/nav_rail.h"
#include "main/secciones.h"
#include "main/top_bar.h"
#include "pages/cuenta/email_verificacion_banner.h"

#include <QBackingStore>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace tvx {

using namespace std::chrono_literals;

namespace {

constexpr auto kDuracionTransicion = 220ms;
constexpr auto kDuracionSincronizacion = 4000ms;
constexpr auto kDuracionNotificacion = 6000ms;

// The old page as it was last drawn, fading out over the new one: painted with an opacity, with
// no graphics effect (which renders its source again on every frame).
class VeloTransicion : public QWidget
{
public:
    VeloTransicion(QImage imagen, QWidget *padre) : QWidget(padre), _imagen(std::move(imagen))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void establecerOpacidad(qreal opacidad)
    {
        _opacidad = opacidad;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter pintor(this);
        pintor.setOpacity(_opacidad);
        pintor.drawImage(QPoint(0, 0), _imagen);
    }

private:
    QImage _imagen;
    qreal _opacidad = 1.0;
};

// What `pagina` shows on screen now. The window's backing store already holds it: a copy of
// those pixels costs far less than drawing the page again, which grab() does.
QImage imagenEnPantalla(QWidget *pagina)
{
    QBackingStore *almacen = pagina->window()->backingStore();
    auto *lienzo = almacen ? dynamic_cast<QImage *>(almacen->paintDevice()) : nullptr;
    if (lienzo && !lienzo->isNull() && pagina->isVisible()) {
        const qreal escala = lienzo->devicePixelRatio();
        const QRect zona(pagina->mapTo(pagina->window(), QPoint(0, 0)) * escala,
                         pagina->size() * escala);
        if (lienzo->rect().contains(zona) && lienzo->depth() % 8 == 0) {
            // Into the buffer of an earlier picture whose fade is over: a fresh one of a
            // window's size costs more in page faults than the copy itself (~10 ms on a slow
            // PC). Two, since a click during a fade finds the last one still in use; they fill
            // in order, so the first free one is the one to take.
            static std::array<QImage, 2> reservas;
            const auto libre = std::find_if(reservas.begin(), reservas.end(), [](const QImage &i) {
                return i.isNull() || i.isDetached();
            });
            QImage nueva;
            QImage &reserva = libre != reservas.end() ? *libre : nueva;
            if (reserva.size() != zona.size() || reserva.format() != lienzo->format())
                reserva = QImage(zona.size(), lienzo->format());
            const qsizetype porPixel = lienzo->depth() / 8;
            const qsizetype bytes = zona.width() * porPixel;
            for (int y = 0; y < zona.height(); ++y)
                std::memcpy(reserva.scanLine(y),
                            lienzo->constScanLine(zona.y() + y) + zona.x() * porPixel,
                            size_t(bytes));
            reserva.setDevicePixelRatio(escala);
            return reserva;
        }
    }
    return pagina->grab().toImage();
}

} // namespace

AppShell::AppShell(QString companyId, QString companyName, QString companyZonaHoraria,
                   QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _companyZonaHoraria(std::move(companyZonaHoraria))
{
    setObjectName(QStringLiteral("appShell"));
    // A write in doubt stays in doubt across tabs and pages, not across sign-ins or companies.
    new DudasPendientes(this);
    // Only this company's catalog is worth keeping in memory.
    CatalogoCompartido::olvidarSalvo(_companyId);

    // 1. The company's zone drives every date shown from here on.
    establecerZonaHorariaActiva(_companyZonaHoraria);

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);

    _rail = new shell::NavRail;
    _marcoRail = new QScrollArea(this);
    _marcoRail->setObjectName(QStringLiteral("marcoRail"));
    _marcoRail->setWidget(_rail);
    _marcoRail->setWidgetResizable(true);
    _marcoRail->setFrameShape(QFrame::NoFrame);
    _marcoRail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _marcoRail->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    _marcoRail->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    darAspecto(_marcoRail, {.fondo = QColor(colores::superficie)});
    connect(_rail, &shell::NavRail::seleccionado, this,
            [this](int indice) { seleccionarSeccion(seccionesVisibles().value(indice)); });
    fila->addWidget(_marcoRail);

    auto *columna = new QVBoxLayout;
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(new ConnectivityBanner(this));
    columna->addWidget(new VentasErrorBanner(this));
    columna->addWidget(new EmailVerificacionBanner(this));

    _barra = new shell::TopBar(this);
    connect(_barra, &shell::TopBar::menuPulsado, this, &AppShell::_abrirDrawer);
    connect(_barra, &shell::TopBar::ayudaPulsada, this, &AppShell::_abrirAyuda);
    connect(_barra, &shell::TopBar::cuentaPulsada, this, &AppShell::_abrirSeguridadCuenta);
    connect(_barra, &shell::TopBar::cerrarSesionPulsado, this, &AppShell::confirmarCerrarSesion);
    columna->addWidget(_barra);

    _areaPagina = new QWidget(this);
    _areaPagina->setObjectName(QStringLiteral("areaPagina"));
    _capaPagina = new QVBoxLayout(_areaPagina);
    _capaPagina->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(_areaPagina, 1);
    fila->addLayout(columna, 1);

    _drawer = new shell::NavDrawer(this);
    connect(_drawer, &shell::NavDrawer::seleccionado, this,
            [this](int indice) { seleccionarSeccion(seccionesVisibles().value(indice)); });

    _notificaciones = new NotificacionesService(this);

    _aplicarAncho();
    _redibujar();
    _mostrarPagina(false);

    // 2 and 3 run in the background; the shell is drawn at once and redrawn when they finish.
    lanzarSinEsperar(_cargarUsuarioActual());
    lanzarSinEsperar(_verificarDispositivoPin());
    connect(&AvisoEmparejamiento::instancia(), &AvisoEmparejamiento::cambiado, this,
            [this] { lanzarSinEsperar(_verificarDispositivoPin()); });

    // 4. The sync manager replays the queue whenever the connection comes back. Listened to
    // before it starts: starting may already begin a run, whose result the shell reports.
    _suscripcionSincronizacion =
        connect(&syncManager(), &SyncManager::cambiado, this, &AppShell::_alCambiarSincronizacion);
    syncManager().iniciar();

    // 5. The notification socket.
    _suscripcionNotificaciones = connect(_notificaciones, &NotificacionesService::notificacion,
                                         this, &AppShell::_alRecibirNotificacion);
    lanzarSinEsperar(_notificaciones->conectar());
}

AppShell::~AppShell()
{
    _detenerServicios();
}

void AppShell::_detenerServicios()
{
    if (_serviciosDetenidos)
        return;
    _serviciosDetenidos = true;
    disconnect(_suscripcionSincronizacion);
    syncManager().detener();
    disconnect(_suscripcionNotificaciones);
    _notificaciones->dispose();
}

// ---- stored state -----------------------------------------------------------------------------

QCoro::Task<> AppShell::_cargarUsuarioActual()
{
    QPointer self(this);
    std::optional<SesionAlmacenada> sesion;
    try {
        sesion = co_await AuthSession().cargar();
    } catch (...) {
        // Unreadable: the shell goes on without a user, every limited section closed.
        reportarExcepcionActual();
    }
    if (!self)
        co_return;
    if (sesion) {
        _nombreUsuario = sesion->nombre;
        _rol = rolDesdeServidor(sesion->rol);
        _esSuperAdmin = sesion->esSuperAdmin;
        _redibujar();
        // The page is built again only where the role changes it: the access decision, the
        // restricted page's text that names the role, or the catalog's editing rights.
        const EntradaSeccion *entrada = entradaSeccion(_seccion);
        if (!_paginaPermitida || tieneAcceso(_seccion) != _paginaPermitida ||
            (entrada && entrada->dependeDelRol))
            _mostrarPagina(false);
    }
    _usuarioLeido = true;
}

QCoro::Task<> AppShell::_verificarDispositivoPin()
{
    QPointer self(this);
    bool emparejado = false;
    try {
        emparejado = (co_await DispositivoSession().cargar()).has_value();
    } catch (...) {
        // Taken as not paired: the e-mail sign-out wording, which is right for either.
        reportarExcepcionActual();
    }
    if (!self)
        co_return;
    if (emparejado != _esDispositivoPin) {
        _esDispositivoPin = emparejado;
        _redibujar();
        // The pages that show the sign-out button's wording take the flag as they are built.
        const EntradaSeccion *entrada = entradaSeccion(_seccion);
        const int propiedad =
            paginaActual() ? _pagina->metaObject()->indexOfProperty("esDispositivoPin") : -1;
        if (_paginaPermitida && propiedad >= 0 &&
            _pagina->metaObject()->property(propiedad).isWritable()) {
            _pagina->setProperty("esDispositivoPin", emparejado);
        } else if (entrada && entrada->dependeDelPin && _paginaPermitida) {
            _mostrarPagina(false);
        }
    }
    _dispositivoLeido = true;
}

// ---- sections ---------------------------------------------------------------------------------

QList<Seccion> AppShell::seccionesVisibles() const
{
    QList<Seccion> secciones;
    for (const EntradaSeccion &entrada : tablaSecciones()) {
        if (entrada.soloSuperAdmin && !_esSuperAdmin)
            continue;
        secciones << entrada.seccion;
    }
    return secciones;
}

bool AppShell::tieneAcceso(Seccion seccion) const
{
    return tieneAccesoAPagina(seccion, _rol, _esSuperAdmin);
}

QColor AppShell::colorAccesoNav(Seccion seccion) const
{
    return QColor::fromRgba(tieneAcceso(seccion) ? kColorPermitido : kColorRestringido);
}

void AppShell::seleccionarSeccion(Seccion seccion)
{
    if (seccion == _seccion)
        return;
    _seccion = seccion;
    _redibujar();
    _mostrarPagina(true);
}

QString AppShell::textoAccesoRestringido(Seccion seccion, std::optional<Rol> rol)
{
    if (seccion == Seccion::panelAdmin)
        return QStringLiteral(
            "Esta sección es exclusiva de la cuenta que administra la plataforma (todas las "
            "empresas clientes) -- no depende de tu rol dentro de tu propia empresa, ni siquiera "
            "un administrador normal puede entrar aquí.");
    const EntradaSeccion *datos = entradaSeccion(seccion);
    const QString titulo = datos ? datos->etiqueta : QStringLiteral("Dashboard");
    return QStringLiteral("Tu cuenta (%1) no tiene acceso a \"%2\". Si necesitas entrar aquí, pide "
                          "a un administrador que ajuste tu rol.")
        .arg(etiquetaRol(rol), titulo);
}

QWidget *AppShell::_buildPage(Seccion seccion)
{
    const EntradaSeccion *entrada = entradaSeccion(seccion);
    if (!entrada)
        entrada = entradaSeccion(Seccion::dashboard);
    const QPointer self(this);
    const ContextoSeccion contexto{
        .idEmpresa = _companyId,
        .nombreEmpresa = _companyName,
        .zonaHoraria = _companyZonaHoraria,
        .rol = _rol,
        .esSuperAdmin = _esSuperAdmin,
        .esDispositivoPin = _esDispositivoPin,
        .navegar =
            [self](Seccion destino) {
                if (self)
                    self->seleccionarSeccion(destino);
            },
        .cerrarSesion =
            [self] {
                if (self)
                    self->confirmarCerrarSesion();
            },
    };
    return entrada->crear(contexto);
}

void AppShell::_mostrarPagina(bool conTransicion)
{
    // The old page goes with its loaded data; a picture of it fades out over the new one.
    QImage anterior;
    if (_pagina) {
        if (conTransicion && _pagina->isVisible())
            anterior = imagenEnPantalla(_pagina);
        _capaPagina->removeWidget(_pagina);
        _pagina->hide();
        // Taking a page down costs as much as building one: it goes on a turn of its own,
        // after the new one is on screen. One left before its successor came goes now.
        if (_paginaSaliente)
            _paginaSaliente->deleteLater();
        _paginaSaliente = _pagina;
        _pagina = nullptr;
    }
    _paginaPermitida = tieneAcceso(_seccion);

    if (!anterior.isNull()) {
        // One picture at a time; the last one goes on the next turn, like every widget here.
        if (_velo) {
            _velo->hide();
            _velo->deleteLater();
        }
        _velo = new VeloTransicion(std::move(anterior), _areaPagina);
        _velo->setObjectName(QStringLiteral("transicionPagina"));
        _velo->setGeometry(_areaPagina->rect());
        _velo->show();
        _velo->raise();
    }
    _paginaPendiente = true;
    if (!conTransicion) {
        _construirPaginaPendiente();
        return;
    }
    // A click only takes the old page down: the new one is built on the next turn, so the
    // window answers in between instead of freezing for both. Whoever asks for the page first
    // builds it then.
    enOtroTurno(this, [this] { _construirPaginaPendiente(); });
}

QWidget *AppShell::paginaActual() const
{
    const_cast<AppShell *>(this)->_construirPaginaPendiente();
    return _pagina;
}

void AppShell::_construirPaginaPendiente()
{
    if (!_paginaPendiente)
        return;
    _paginaPendiente = false;
    if (_paginaPermitida) {
        _pagina = _buildPage(_seccion);
    } else {
        const EntradaSeccion *datos = entradaSeccion(_seccion);
        _pagina = new shell::AccesoRestringido(datos ? datos->etiqueta : QString(),
                                               textoAccesoRestringido(_seccion, _rol));
    }
    _pagina->setProperty("seccion", int(_seccion));
    _capaPagina->addWidget(_pagina);

    const QPointer<QWidget> saliente = std::exchange(_paginaSaliente, nullptr);
    // The fade starts with the new page under it.
    if (auto *velo = static_cast<VeloTransicion *>(_velo.data())) {
        _velo = nullptr;
        velo->raise();
        auto *animacion = new QVariantAnimation(velo);
        animacion->setDuration(int(kDuracionTransicion.count()));
        animacion->setStartValue(1.0);
        animacion->setEndValue(0.0);
        connect(animacion, &QVariantAnimation::valueChanged, velo,
                [velo](const QVariant &valor) { velo->establecerOpacidad(valor.toReal()); });
        connect(animacion, &QVariantAnimation::finished, velo, &QObject::deleteLater);
        // The page left goes once the fade is over, not on one of its frames.
        connect(animacion, &QVariantAnimation::finished, velo, [saliente] {
            if (saliente)
                saliente->deleteLater();
        });
        animacion->start();
    } else if (saliente) {
        enOtroTurno(saliente, [saliente] { saliente->deleteLater(); });
    }
}

// ---- layout -----------------------------------------------------------------------------------

void AppShell::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    _aplicarAncho();
}

void AppShell::_aplicarAncho()
{
    const int ancho = width();
    const bool conRail = ancho >= kAnchoRail;
    const bool extendido = ancho >= kAnchoRailExtendido;
    const bool cambioRail = conRail != !_marcoRail->isHidden() || extendido != _rail->extendido();
    _marcoRail->setVisible(conRail);
    if (conRail)
        _drawer->cerrar();
    _barra->aplicarAncho(ancho);
    if (cambioRail)
        _redibujar();
    else
        _ajustarMarcoRail();
}

void AppShell::_ajustarMarcoRail()
{
    // Room for the scroll bar only when the window is too short for every destination.
    const bool desborda = _rail->minimumSizeHint().height() > _marcoRail->height();
    const int barra = desborda ? _marcoRail->verticalScrollBar()->sizeHint().width() : 0;
    _marcoRail->setFixedWidth(_rail->width() + barra);
}

void AppShell::_redibujar()
{
    QList<shell::NavItem> items;
    int seleccionado = -1;
    const QList<Seccion> visibles = seccionesVisibles();
    for (int i = 0; i < visibles.size(); ++i) {
        const EntradaSeccion *seccion = entradaSeccion(visibles[i]);
        items << shell::NavItem{visibles[i], seccion->etiqueta, seccion->icono,
                                colorAccesoNav(visibles[i])};
        if (visibles[i] == _seccion)
            seleccionado = i;
    }
    const bool conRail = width() >= kAnchoRail;
    // Rebuilding the destinations must not move the rail under the cashier's pointer: the
    // clicked button goes, and the scroll area would otherwise chase the focus elsewhere.
    QScrollBar *desplazamiento = _marcoRail->verticalScrollBar();
    const int posicion = desplazamiento->value();
    _rail->establecer(items, seleccionado, width() >= kAnchoRailExtendido);
    _ajustarMarcoRail();
    desplazamiento->setValue(posicion);
    QTimer::singleShot(0, desplazamiento, [desplazamiento, posicion] {
        desplazamiento->setValue(posicion); // once the layout has settled
    });
    _drawer->establecer(items, seleccionado);
    if (conRail)
        _drawer->cerrar();

    const EntradaSeccion *actual = entradaSeccion(_seccion);
    _barra->establecer({.titulo = actual ? actual->etiqueta : QStringLiteral("Dashboard"),
                        .companyName = _companyName,
                        .nombreUsuario = _nombreUsuario,
                        .rol = _rol,
                        .conMenu = !conRail,
                        .esDispositivoPin = _esDispositivoPin});
}

void AppShell::_abrirDrawer()
{
    _drawer->abrir();
}

// ---- top bar actions --------------------------------------------------------------------------

void AppShell::_abrirAyuda()
{
    mostrarAyudaSeccion(this, _seccion);
}

void AppShell::_abrirSeguridadCuenta()
{
    navegador().push(crearPaginaCuenta());
}

// ---- background results -----------------------------------------------------------------------

void AppShell::_alCambiarSincronizacion()
{
    if (syncManager().sincronizando()) {
        _pendientesAlIniciar = ColaVentasService::cantidadPendientes();
        return;
    }
    const qint64 enviadas = _pendientesAlIniciar - ColaVentasService::cantidadPendientes();
    if (enviadas <= 0 || !isVisible())
        return;
    const QString texto =
        enviadas == 1
            ? QStringLiteral("Se sincronizó 1 venta que estaba pendiente.")
            : QStringLiteral("Se sincronizaron %1 ventas que estaban pendientes.").arg(enviadas);
    mostrarMensaje(this, texto, TipoMensaje::exito, kDuracionSincronizacion);
}

void AppShell::_alRecibirNotificacion(const NotificacionTiempoReal &notificacion)
{
    if (!isVisible())
        return;
    const bool critico = notificacion.tipo == u"stock_critico";
    mostrarNotificacion(this, notificacion.titulo, notificacion.detalle,
                        critico ? Icono::advertencia : Icono::tendenciaAlza,
                        QColor::fromRgba(critico ? kColorRestringido : kColorPermitido),
                        kDuracionNotificacion);
}

// ---- sign-out ---------------------------------------------------------------------------------

void AppShell::confirmarCerrarSesion()
{
    if (_cerrandoSesion)
        return;
    lanzarSinEsperar(_confirmarCerrarSesion());
}

QCoro::Task<> AppShell::_confirmarCerrarSesion()
{
    QPointer self(this);
    _cerrandoSesion = true;
    const bool pin = _esDispositivoPin;
    const QString titulo =
        pin ? QStringLiteral("Cambiar de usuario") : QStringLiteral("Cerrar sesión");

    QPointer<QDialog> dialogo = new QDialog(this);
    dialogo->setObjectName(QStringLiteral("confirmarCerrarSesion"));
    dialogo->setFixedWidth(dialogMaxWidth(this, 420));
    QVBoxLayout *columna = armarDialogo(dialogo, titulo);
    auto *texto = crearEtiqueta(
        pin ? QStringLiteral("¿Terminaste tu turno en esta caja? Se cerrará tu sesión y quedará "
                             "lista para que el siguiente cajero entre con su nombre y PIN -- este "
                             "equipo sigue autorizado.")
            : QStringLiteral("¿Seguro que quieres cerrar tu sesión?"),
        dialogo);
    texto->setObjectName(QStringLiteral("mensaje"));
    columna->addWidget(texto);
    auto *botones = filaAcciones(columna);
    auto *cancelar = crearBoton(QStringLiteral("Cancelar"), VarianteBoton::texto, dialogo);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    auto *confirmar = crearBoton(titulo, VarianteBoton::lleno, dialogo);
    confirmar->setObjectName(QStringLiteral("confirmar"));
    confirmar->setDefault(true);
    botones->addWidget(cancelar);
    botones->addWidget(confirmar);
    connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    connect(confirmar, &QPushButton::clicked, dialogo, &QDialog::accept);

    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    if (!self)
        co_return;
    if (resultado != QDialog::Accepted) {
        _cerrandoSesion = false;
        co_return;
    }
    co_await _logout();
}

QCoro::Task<> AppShell::_logout()
{
    QPointer self(this);
    std::optional<QString> refresh;
    try {
        refresh = co_await AuthSession().leerRefreshToken();
    } catch (...) {
        // The server then keeps the token until it expires; signing out here goes on.
        reportarExcepcionActual();
    }
    if (refresh && !refresh->isEmpty()) {
        try {
            co_await AuthService().logout(*refresh);
        } catch (...) {
            reportarExcepcionActual();
        }
    }

    // Each store is cleared even when another one fails, so as little as possible stays behind.
    bool tokensBorrados = false;
    try {
        tokensBorrados = co_await AuthSession().borrar();
    } catch (...) {
        reportarExcepcionActual();
    }
    try {
        co_await UserSession().borrar();
    } catch (...) {
        reportarExcepcionActual();
    }
    try {
        co_await CompanySession().borrar();
    } catch (...) {
        reportarExcepcionActual();
    }

    CatalogoCompartido::olvidar();
    if (!self)
        co_return;
    _detenerServicios();
    // A fresh gate finds no sign-in: the PIN page on a paired PC, else the e-mail sign-in.
    navegador().reemplazarTodoCon(kRutaPuerta);
    if (QWidget *puerta = navegador().paginaActual(); puerta && !tokensBorrados)
        mostrarMensaje(puerta, textoTokenSinBorrar(), TipoMensaje::error, 10s);
    emit sesionCerrada();
}

} // namespace tvx
