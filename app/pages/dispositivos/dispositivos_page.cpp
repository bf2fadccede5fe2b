#include "pages/dispositivos/dispositivos_page.h"

#include "core/network/network_exception.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/active_company_banner.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/empty_state_card.h"
#include "core/widgets/iconos.h"
#include "core/widgets/page_header.h"
#include "core/widgets/responsive_card_grid.h"
#include "core/widgets/section_card.h"
#include "core/widgets/tema.h"
#include "pages/dispositivos/dialogo_emparejar.h"
#include "pages/dispositivos/tarjeta_dispositivo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace tvx {

namespace {


QFrame *tarjetaSimple(QWidget *padre, const QString &nombre)
{
    auto *marco = new QFrame(padre);
    marco->setObjectName(nombre);
    marcarComoTarjeta(marco);
    auto *col = new QVBoxLayout(marco);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);
    return marco;
}

} // namespace

DispositivosPage::DispositivosPage(QString companyId, QString companyName, QWidget *parent)
    : QWidget(parent)
    , _companyId(std::move(companyId))
    , _companyName(std::move(companyName))
{
    setObjectName(QStringLiteral("DispositivosPage"));
    auto *exterior = new QVBoxLayout(this);
    exterior->setContentsMargins(0, 0, 0, 0);
    _lista = new QScrollArea(this);
    _lista->setObjectName(QStringLiteral("listaDispositivos"));
    _lista->setWidgetResizable(true);
    _lista->setFrameShape(QFrame::NoFrame);
    exterior->addWidget(_lista);

    auto *lienzo = new QWidget;
    auto *col = new QVBoxLayout(lienzo);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(16);

    auto *acciones = new QWidget(lienzo);
    auto *filaAcciones = new QHBoxLayout(acciones);
    filaAcciones->setContentsMargins(0, 0, 0, 0);
    auto *recargar = crearBoton(QStringLiteral("Recargar"), VarianteBoton::tonal, acciones);
    recargar->setObjectName(QStringLiteral("botonRecargar"));
    recargar->setIcon(icono(Icono::refrescar, QColor(colores::texto)));
    recargar->setToolTip(QStringLiteral("Recargar (F5)"));
    connect(recargar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_cargar()); });
    auto *emparejar =
        crearBoton(QStringLiteral("Emparejar dispositivo"), VarianteBoton::lleno, acciones);
    emparejar->setObjectName(QStringLiteral("botonEmparejarDispositivo"));
    emparejar->setIcon(icono(Icono::agregarEnlace, QColor(colores::sobrePrimario)));
    connect(emparejar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_emparejar()); });
    filaAcciones->addWidget(recargar);
    filaAcciones->addWidget(emparejar);
    col->addWidget(new PageHeader(
        QStringLiteral("Dispositivos"),
        QStringLiteral("Equipos autorizados para el login rápido por PIN (número de identificación "
                       "personal) en caja."),
        acciones, lienzo));
    col->addWidget(new ActiveCompanyBanner(_companyName, lienzo));

    auto *explicacion = new QWidget;
    auto *filaExplicacion = new QHBoxLayout(explicacion);
    filaExplicacion->setContentsMargins(0, 0, 0, 0);
    filaExplicacion->setSpacing(12);
    auto *info = new QLabel(explicacion);
    info->setPixmap(pixmapIcono(Icono::info, 24, QColor(colores::primario), devicePixelRatioF()));
    filaExplicacion->addWidget(info, 0, Qt::AlignTop);
    filaExplicacion->addWidget(
        crearEtiqueta(
            QStringLiteral(
                "Para que un cajero o almacenista entre tecleando solo su PIN (en vez de correo y "
                "contraseña completos), primero hay que emparejar AQUÍ el equipo donde va a "
                "trabajar -- una vez por equipo, con tu sesión de administrador. De ahí en "
                "adelante, ese PIN solo funciona desde un equipo que ya autorizaste: si alguien lo "
                "ve de reojo, no le sirve de nada en otro celular o computadora. Un administrador "
                "nunca puede entrar por PIN -- esa cuenta siempre necesita su contraseña "
                "completa."),
            explicacion),
        1);
    col->addWidget(new SectionCard(explicacion, lienzo));

    _contenido = new QWidget(lienzo);
    _contenido->setObjectName(QStringLiteral("contenido"));
    _capaContenido = new QVBoxLayout(_contenido);
    _capaContenido->setContentsMargins(0, 0, 0, 0);
    col->addWidget(_contenido);
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _moverPagina(false); }, [this] { _moverPagina(true); },
        lienzo);
    col->addWidget(_paginacion);
    col->addStretch(1);
    _lista->setWidget(lienzo);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { lanzarSinEsperar(_cargar()); });

    _pintar();
    lanzarSinEsperar(_cargar());
}

QList<TarjetaDispositivo *> DispositivosPage::tarjetas() const
{
    return _contenido->findChildren<TarjetaDispositivo *>();
}

QCoro::Task<> DispositivosPage::_cargar()
{
    QPointer<DispositivosPage> self(this);
    const int carga = ++_cargaVigente;
    _cargando = true;
    _error.reset();
    _pintar();
    try {
        QList<DispositivoInfo> dispositivos = co_await _servicio.listar(_companyId);
        if (!self || carga != _cargaVigente)
            co_return;
        _dispositivos = std::move(dispositivos);
        _lote.reiniciar();
    } catch (...) {
        if (!self || carga != _cargaVigente)
            co_return;
        _error = mensajeDeError(std::current_exception());
    }
    _cargando = false;
    _pintar();
}

QCoro::Task<> DispositivosPage::_emparejar()
{
    QPointer<DispositivosPage> self(this);
    QPointer<DialogoEmparejar> dialogo = new DialogoEmparejar(this);
    const int resultado = co_await esperarDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
    if (!self || resultado != QDialog::Accepted)
        co_return;
    co_await _cargar();
    if (self)
        _mostrarMensaje(QStringLiteral("Dispositivo emparejado"), false);
}

QCoro::Task<> DispositivosPage::_revocar(DispositivoInfo dispositivo)
{
    QPointer<DispositivosPage> self(this);
    const bool si = co_await confirmarAccion(
        this, QStringLiteral("Revocar dispositivo"),
        QStringLiteral("¿Revocar \"") + dispositivo.nombre +
            QStringLiteral("\"? Nadie podrá volver a entrar por PIN desde ese equipo hasta que se "
                           "empareje de nuevo. Si el equipo se perdió o ya no es de confianza, "
                           "esto es justo lo que quieres hacer."),
        QStringLiteral("Revocar"));
    if (!self || !si)
        co_return;
    std::exception_ptr falla;
    try {
        co_await _servicio.revocar(dispositivo.idDispositivo);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self)
        co_return;
    if (falla) {
        // It may have been revoked: the list shows whether it was.
        if (esResultadoDesconocido(falla)) {
            co_await _cargar();
            if (!self)
                co_return;
        }
        mostrarMensajeAcento(this, mensajeDeError(falla), tipoMensajeDeFalla(falla));
        co_return;
    }
    co_await _cargar();
    if (self)
        _mostrarMensaje(QStringLiteral("Dispositivo revocado"), false);
}

void DispositivosPage::_mostrarMensaje(const QString &texto, bool error)
{
    mostrarMensajeAcento(this, texto, error ? TipoMensaje::error : TipoMensaje::exito);
}

int DispositivosPage::_anchoMinimoTarjeta() const
{
    return window()->width() >= 1100 ? 420 : 500;
}

void DispositivosPage::resizeEvent(QResizeEvent *evento)
{
    QWidget::resizeEvent(evento);
    // The cards' minimum width follows the window; the grid is rebuilt only when it changes.
    if (_anchoMinimoPintado && _anchoMinimoPintado != _anchoMinimoTarjeta())
        _pintar();
}

void DispositivosPage::_moverPagina(bool adelante)
{
    if (adelante)
        _lote.avanzar();
    else
        _lote.retroceder();
    _pintar();
    desplazarArriba(_lista);
}

void DispositivosPage::_pintar()
{
    _anchoMinimoPintado = 0;
    while (QLayoutItem *item = _capaContenido->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Out of the tree now, deleted later: one of its buttons may be what called us.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const PaginaVisible<DispositivoInfo> pagina = _lote.paginar(_dispositivos);
    if (_cargando) {
        auto *marco = tarjetaSimple(_contenido, QStringLiteral("cargandoDispositivos"));
        auto *progreso = new QProgressBar(marco);
        progreso->setRange(0, 0);
        progreso->setTextVisible(false);
        progreso->setMaximumWidth(160);
        marco->layout()->addWidget(progreso);
        marco->layout()->setAlignment(progreso, Qt::AlignCenter);
        _capaContenido->addWidget(marco);
    } else if (_error) {
        auto *marco = tarjetaSimple(_contenido, QStringLiteral("errorCarga"));
        auto *icono = new QLabel(marco);
        icono->setPixmap(pixmapIcono(Icono::advertencia, 40, QColor(colores::acentoRojo),
                                     devicePixelRatioF()));
        marco->layout()->addWidget(icono);
        marco->layout()->setAlignment(icono, Qt::AlignHCenter);
        auto *texto = crearEtiqueta(*_error, marco);
        texto->setObjectName(QStringLiteral("textoError"));
        texto->setAlignment(Qt::AlignCenter);
        marco->layout()->addWidget(texto);
        auto *reintentar = crearBoton(QStringLiteral("Reintentar"), VarianteBoton::texto, marco);
        reintentar->setObjectName(QStringLiteral("botonReintentar"));
        connect(reintentar, &QPushButton::clicked, this, [this] { lanzarSinEsperar(_cargar()); });
        marco->layout()->addWidget(reintentar);
        marco->layout()->setAlignment(reintentar, Qt::AlignHCenter);
        _capaContenido->addWidget(marco);
    } else if (_dispositivos.isEmpty()) {
        _capaContenido->addWidget(new EmptyStateCard(
            QStringLiteral("Todavía no has emparejado ningún dispositivo."), Icono::dispositivos,
            _contenido));
    } else {
        QList<QWidget *> tarjetas;
        for (const DispositivoInfo &d : pagina.items) {
            const DispositivoInfo copia = d;
            tarjetas.append(new TarjetaDispositivo(
                d, [this, copia] { lanzarSinEsperar(_revocar(copia)); }));
        }
        _anchoMinimoPintado = _anchoMinimoTarjeta();
        _capaContenido->addWidget(
            new ResponsiveCardGrid(tarjetas, _anchoMinimoPintado, 16, _contenido));
    }
    _paginacion->actualizar(pagina, _dispositivos.size());
    _paginacion->setVisible(!_cargando && _dispositivos.size() > LoteVisible::tamanoPagina);
}

} // namespace tvx
