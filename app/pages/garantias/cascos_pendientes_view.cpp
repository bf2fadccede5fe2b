/*
 * Lists the core charges in the state chosen in the selector and lets a pending one be marked as
 * returned or lost. cargar fetches the list and _pintar draws it, while accion sends a change
 * through a resend guard kept for each charge and target state. When a write gets no answer, the
 * guard has two ways back into the view: _recargarParaRevisar reads the data again and _estadoDe
 * tells where the charge is now. A confirmed write reloads both the counters and the list.
 */
#include "pages/garantias/cascos_pendientes_view.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/network/resultado_escritura.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/etiqueta_lineas.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "pages/garantias/estados_garantia.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

struct EstadoCasco
{
    const char16_t *etiqueta;
    const char16_t *codigo;
};

// The order here is the order in the selector. The first entry has to match the initial value of
// _estado, "pendiente", because the first load uses that field and nothing copies the initial
// selection into it.
constexpr EstadoCasco kEstadosCasco[] = {{u"Pendiente", u"pendiente"},
                                    {u"Devuelto", u"devuelto"},
                                    {u"Perdido", u"perdido"},
                                    {u"Cancelado", u"cancelado"}};

QPushButton *miniBoton(const QString &texto, Icono cual, QRgb color)
{
    auto *boton = new QPushButton(icono(cual, QColor(color)), texto);
    boton->setFont(fuente(tema::textoPequeno));
    QColor fondo(color);
    // The background is the button's own colour at 12 percent opacity, behind text and icon in the
    // full colour.
    fondo.setAlphaF(0.12);
    darAspecto(boton, {.fondo = fondo,
                       .texto = QColor(color),
                       .sinBorde = true,
                       .radio = 6,
                       .rellenoV = 3,
                       .rellenoH = 8});
    return boton;
}

} // namespace

CascosPendientesView::CascosPendientesView(QString companyId, CascosService *cascos,
                                           std::function<QCoro::Task<>()> alCambiar,
                                           QWidget *superficie, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)), _servicio(cascos),
      _alCambiar(std::move(alCambiar)), _superficie(superficie)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 8, 0, 0);
    raiz->setSpacing(10);

    auto *encabezado = new QHBoxLayout;
    encabezado->addWidget(crearEtiqueta(u"Estado:"_s));
    _selector = new QComboBox;
    for (const EstadoCasco &e : kEstadosCasco)
        _selector->addItem(QString::fromUtf16(e.etiqueta), QString::fromUtf16(e.codigo));
    encabezado->addWidget(_selector);
    _indicador = new IndicadorCircular(18);
    _indicador->hide();
    encabezado->addWidget(_indicador);
    encabezado->addStretch(1);
    raiz->addLayout(encabezado);

    _vacio = crearEtiqueta(u"Sin registros"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    raiz->addWidget(_vacio, 1);

    _desplazable = new ListaPaginada([this] { _pintar(); });
    raiz->addWidget(_desplazable, 1);

    // Connected after the items were added, since adding the first one to an empty combo box
    // selects it and would launch an extra load.
    connect(_selector, &QComboBox::currentIndexChanged, this, [this] {
        const QString codigo = _selector->currentData().toString();
        // With nothing selected the current data is empty, and the filter falls back to pending
        // charges.
        _estado = codigo.isEmpty() ? u"pendiente"_s : codigo;
        lanzarSinEsperar(cargar());
    });

    _pintar();
    lanzarSinEsperar(cargar());
}

// On failure the previous list stays on screen and the error text is kept in _errorCarga, where
// _recargarParaRevisar looks after awaiting this method.
QCoro::Task<> CascosPendientesView::cargar()
{
    QPointer<CascosPendientesView> self(this);
    const int numero = _guardia.iniciar();
    _indicador->show();
    std::optional<QList<Casco>> cascos;
    std::exception_ptr falla;
    try {
        cascos = co_await _servicio->listar(_companyId, _estado);
    } catch (...) {
        falla = std::current_exception();
    }
    // A load whose number is rejected leaves the indicator, the error text and the list untouched.
    if (!self || !_guardia.terminar(numero))
        co_return;
    _indicador->hide();
    _errorCarga = falla ? mensajeDeError(falla) : QString();
    if (falla) {
        reportarSalvoConexion(falla);
        errorGarantias(_superficie, falla);
        co_return;
    }
    _cascos = std::move(*cascos);
    _desplazable->lote().reiniciar();
    _pintar();
}

// Sends one change for one charge. The buttons come as QPointers because the cards can be rebuilt
// during a suspension, and a deleted button is then simply skipped.
QCoro::Task<> CascosPendientesView::accion(QString idCasco, bool devolver,
                                           QList<QPointer<QWidget>> botones)
{
    QPointer<CascosPendientesView> self(this);
    QPointer<GuardiaReenvio> guardia = guardiaAccion(idCasco, devolver);
    if (!guardia->admiteClic())
        co_return;
    // Holding botones by reference is valid across suspensions because parameters of a coroutine
    // live in its frame.
    const auto ocupar = [&botones](bool ocupados) {
        for (const QPointer<QWidget> &b : botones)
            if (b)
                b->setEnabled(!ocupados);
    };
    ocupar(true);
    // After a press with no answer, asks before sending it again.
    const bool admitido = co_await guardia->admitirEnvio();
    if (!self)
        co_return;
    // The question may have been declined, or the guard may have gone while it was open. Nothing
    // has been sent yet, so the buttons are just enabled again.
    if (!admitido || !guardia) {
        ocupar(false);
        co_return;
    }
    // Kept apart from self so that a failure can still be shown when the view has gone but the
    // surface for messages remains.
    const QPointer<QWidget> superficie = _superficie;
    QCoro::Task<Casco> pedido =
        devolver ? _servicio->devolver(idCasco) : _servicio->marcarPerdido(idCasco);
    const ResultadoEscritura resultado = co_await resultadoDe(std::move(pedido));
    // Without an answer the guard says so and reloads to tell whether it landed.
    if (!resultado.hecha() && !resultado.desconocida() && superficie)
        errorGarantias(superficie, resultado.falla);
    // After a confirmed write the buttons stay disabled: the charge has already moved, and the
    // reload below replaces its card.
    if (self && !resultado.hecha())
        ocupar(false);
    // The guard hears of every outcome, success included, even if the view is gone by now.
    if (guardia)
        guardia->terminar(resultado);
    if (!self || !resultado.hecha())
        co_return;
    lanzarSinEsperar(_alCambiar());
    lanzarSinEsperar(cargar());
}

// Returns the guard for one charge and one target state, creating it on first use. The key joins
// both with a newline, so charge 7 has one guard for "devuelto" and another for "perdido". An
// existing guard is returned as it is, without setting it up again.
GuardiaReenvio *CascosPendientesView::guardiaAccion(const QString &idCasco, bool devolver)
{
    const QString hacia = devolver ? u"devuelto"_s : u"perdido"_s;
    bool creada = false;
    GuardiaReenvio *guardia =
        guardiaPorClave(_guardias, this, u"casco"_s, idCasco + u'\n' + hacia, creada);
    if (!creada)
        return guardia;
    const QPointer<CascosPendientesView> vista(this);
    // The captures live in the lambda object, not in the coroutine's frame, so they are read only
    // before the wait, and hacia is passed on by value.
    GuardiaReenvio::Recargar recargar = [vista, hacia]() -> QCoro::Task<ResultadoRecarga> {
        if (!vista)
            co_return ResultadoRecarga();
        co_return co_await vista->_recargarParaRevisar(hacia);
    };
    const auto estado = [vista, idCasco]() -> std::optional<QString> {
        return vista ? vista->_estadoDe(idCasco) : std::nullopt;
    };
    // estado is passed as a function so that the charge's state is read at the time of the review,
    // after the reload, and not now.
    guardia->establecerRevision(std::move(recargar), reconocerCambio(estado, hacia));
    avisarEnBarra(guardia, _superficie ? _superficie : this, avisoDeGuardiaGarantias);
    return guardia;
}

// The list shows one state, so a charge the write moved leaves it: the reload also reads the
// charges in the state the action leads to, where that one shows.
QCoro::Task<ResultadoRecarga> CascosPendientesView::_recargarParaRevisar(QString hacia)
{
    QPointer<CascosPendientesView> self(this);
    lanzarSinEsperar(_alCambiar());
    std::optional<QList<Casco>> movidos;
    QString error;
    try {
        movidos = co_await _servicio->listar(_companyId, hacia);
    } catch (...) {
        error = mensajeDeError(std::current_exception());
    }
    if (!self)
        co_return ResultadoRecarga();
    // Returns before touching _movidos, so a failed read leaves the earlier entries as they were.
    if (!error.isEmpty())
        co_return ResultadoRecarga::fallida(error);
    // Replaces only the entries for this target. With "devuelto", old entries in that state go and
    // are filled in again from the answer, while those marked "perdido" stay. erase returns the
    // next element, so the loop advances by itself in that case.
    for (auto it = _movidos.begin(); it != _movidos.end();)
        it = it.value() == hacia ? _movidos.erase(it) : std::next(it);
    for (const Casco &c : std::as_const(*movidos))
        _movidos.insert(c.idCasco, c.estado);
    co_await cargar();
    // If another load is still running, the list does not yet reflect a finished read, so a
    // default result is returned instead of success or failure.
    if (!self || _guardia.cargando())
        co_return ResultadoRecarga();
    co_return _errorCarga.isEmpty() ? ResultadoRecarga(true)
                                    : ResultadoRecarga::fallida(_errorCarga);
}

// The visible list takes precedence over _movidos. With the filter on "pendiente", a charge that
// was returned has left _cascos but is found in _movidos as "devuelto". An id in neither gives no
// value, which means its state is not known here.
std::optional<QString> CascosPendientesView::_estadoDe(const QString &idCasco) const
{
    for (const Casco &c : _cascos)
        if (c.idCasco == idCasco)
            return c.estado;
    if (_movidos.contains(idCasco))
        return _movidos.value(idCasco);
    return std::nullopt;
}

void CascosPendientesView::_pintar()
{
    const bool vacia = _cascos.isEmpty();
    _vacio->setVisible(vacia);
    _desplazable->setVisible(!vacia);
    _tarjetas =
        _desplazable->mostrarPagina(_cascos, [this](const Casco &casco) { return _tarjeta(casco); });
}

// The charge's state picks one colour for both the side bar and the amount.
QFrame *CascosPendientesView::_tarjeta(const Casco &casco)
{
    const QRgb color = colorEstadoCasco(casco.estado);
    auto *tarjeta = new QFrame;
    marcarComoTarjeta(tarjeta);
    auto *fila = new QHBoxLayout(tarjeta);
    // The state bar sits inside the rounded card, clear of its corners.
    fila->setContentsMargins(14, 10, 12, 10);
    fila->setSpacing(12);
    auto *barra = new QFrame;
    barra->setFixedWidth(4);
    darAspecto(barra, {.fondo = QColor(color), .sinBorde = true, .radio = 2});
    fila->addWidget(barra);

    auto *textos = new QVBoxLayout;
    textos->setContentsMargins(0, 0, 0, 0);
    textos->setSpacing(2);
    auto *nombre = new EtiquetaLineas(casco.nombreProducto, 2);
    nombre->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    textos->addWidget(nombre);
    auto *detalle = crearEtiqueta(casco.nombreCliente.value_or(u"Mostrador"_s) + u" · "_s +
                                  fechaGarantias(casco.fechaCobro));
    detalle->setObjectName(u"detalle"_s);
    detalle->setWordWrap(false);
    detalle->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(detalle, QColor(colores::textoSecundario));
    textos->addWidget(detalle);
    fila->addLayout(textos, 1);

    auto *derecha = new QVBoxLayout;
    derecha->setContentsMargins(0, 0, 0, 0);
    auto *monto = crearEtiqueta(fmtGarantias(casco.monto));
    monto->setObjectName(u"monto"_s);
    monto->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(monto, QColor(color));
    derecha->addWidget(monto, 0, Qt::AlignRight);
    if (casco.estado == u"pendiente") {
        auto *botones = new QHBoxLayout;
        QPushButton *devolver = miniBoton(u"Devolver"_s, Icono::exito, colores::exito);
        devolver->setObjectName(u"devolver"_s);
        QPushButton *perdido = miniBoton(u"Perdido"_s, Icono::cerrar, colores::grisPizarra);
        perdido->setObjectName(u"perdido"_s);
        botones->addWidget(devolver);
        botones->addWidget(perdido);
        derecha->addLayout(botones);
        // Each action gets both buttons, so pressing one disables the other as well. The guards
        // are separate for each target and would not by themselves link the two.
        const QList<QPointer<QWidget>> ambos{devolver, perdido};
        // The handlers keep a copy of the id because each successful load replaces the list that
        // casco refers to.
        const QString id = casco.idCasco;
        connect(devolver, &QPushButton::clicked, this,
                [this, id, ambos] { lanzarSinEsperar(accion(id, true, ambos)); });
        connect(perdido, &QPushButton::clicked, this,
                [this, id, ambos] { lanzarSinEsperar(accion(id, false, ambos)); });
    }
    fila->addLayout(derecha);
    return tarjeta;
}

} // namespace tvx
