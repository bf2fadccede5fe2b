/*
 * Loads a company's deliveries, drivers, counters and pending collections, and paints them as a
 * row of chips above the board and new-delivery tabs. The constructor starts cargarTodo() and
 * later reloads use refrescarTablero(); both take a number from _guardia, and a load overtaken by
 * a newer one reaches neither _guardar() nor _fallo(). _guardar() replaces the four stored results
 * together, then paints the chips at once and the board a turn later. Card writes get their guard
 * from guardiaAccion(), which compares a fingerprint of the reloaded delivery with the value sent.
 * The coroutines test a QPointer to the page after waiting, since it may be gone.
 */
#include "pages/entregas/entregas_page.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/services/venta_service.h"
#include "core/utils/esperar_con.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/utils/otro_turno.h"
#include "core/widgets/barra_mensaje.h"
#include "core/widgets/flujo_layout.h"
#include "core/widgets/guardia_reenvio.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/entregas/nueva_entrega_view.h"
#include "pages/entregas/tablero_entregas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

// A counter chip: the value in bold in its colour, then the label. Made in its row: a styled
// piece moved into the window afterwards has its whole style worked out again.
QWidget *chip(const QString &valor, const QString &etiqueta, QRgb color, QWidget *fila)
{
    auto *marco = new QFrame(fila);
    marco->setObjectName(u"chip"_s);
    darAspecto(marco, {.fondo = colorConOpacidad(color, 0.14), .radio = 12});
    auto *capa = new QHBoxLayout(marco);
    capa->setContentsMargins(12, 6, 12, 6);
    capa->setSpacing(6);
    QLabel *numero = crearEtiqueta(valor, marco);
    // A value broken over two lines would make this chip taller than its neighbours.
    numero->setWordWrap(false);
    numero->setFont(fuente(tema::textoNormal, QFont::Bold));
    colorearEtiqueta(numero, QColor(color));
    capa->addWidget(numero);
    QLabel *texto = crearEtiqueta(etiqueta, marco);
    texto->setWordWrap(false); // the row wraps whole chips instead
    capa->addWidget(texto);
    return marco;
}

} // namespace

QColor colorEstadoEntrega(const QString &estado)
{
    if (estado == estado_entrega::porSurtir)
        return QColor(colores::aviso);
    if (estado == estado_entrega::enCamino)
        return QColor(colores::informacion);
    if (estado == estado_entrega::entregado)
        return QColor(colores::exito);
    if (estado == estado_entrega::cancelada)
        return QColor(colores::error);
    // A state outside the four still gets a colour, so callers need no check of their own.
    return QColor(colores::grisPizarraClaro);
}

ColumnasEntregas ColumnasEntregas::repartir(const QList<Entrega> &entregas)
{
    ColumnasEntregas c;
    for (const Entrega &e : entregas) {
        if (e.estado == estado_entrega::porSurtir) {
            // The cap drops what comes after it: of 60 deliveries to prepare, the first 50
            // received are kept and the other 10 have no card, though the page's own list still
            // holds them.
            if (c.porSurtir.size() < kTopePorSurtir)
                c.porSurtir.append(e);
        } else if (e.estado == estado_entrega::enCamino) {
            if (c.enCamino.size() < kTopeEnCamino)
                c.enCamino.append(e);
        } else if (e.estado == estado_entrega::entregado) {
            if (c.entregadas.size() < kTopeEntregadas)
                c.entregadas.append(e);
        }
    }
    return c;
}

EntregasPage::EntregasPage(QString companyId, QWidget *parent)
    : PaginaPestanas(Icono::camion, u"Entregas"_s, parent), _companyId(std::move(companyId)),
      _servicio(std::make_unique<EntregasService>()), _ventas(std::make_unique<VentaService>())
{
    agregarRecargar([this] { recargar(); });

    _chips = new QWidget;
    _filaChips = new FlujoLayout(_chips, 8, 8);
    _filaChips->setContentsMargins(0, 0, 0, 0);
    agregarBajoTitulo(_chips);

    pestanas()->agregarPestana(
        u"Tablero"_s, [this] { return new TableroEntregas(this); }, icono(Icono::camion));
    pestanas()->agregarPestana(
        u"Nueva entrega"_s,
        [this] {
            // The callbacks below are kept by the view and may run after a wait, so they hold the
            // page weakly and do nothing once it is gone.
            QPointer<EntregasPage> self(this);
            auto *vista = new NuevaEntregaView(_companyId, _servicio.get(), _ventas.get(), [self] {
                if (!self)
                    return;
                lanzarSinEsperar(self->refrescarTablero());
                // Index 0 is the board because that tab is added first; adding another before it
                // would send the user to the wrong tab.
                self->pestanas()->mostrarPestana(0);
            });
            GuardiaReenvio::Recargar recargar = [self]() -> QCoro::Task<ResultadoRecarga> {
                if (!self)
                    co_return ResultadoRecarga();
                // The capture lives in the lambda and not in the coroutine's frame, so `self` is
                // read before the wait and not after it.
                co_return co_await self->_recargarParaRevisar();
            };
            // Hands out a reference to the member, so each call sees the list of the latest reload
            // and not a copy from when the tab was built.
            std::function<const QList<Entrega> &()> lista = [this]() -> const QList<Entrega> & {
                return _entregas;
            };
            vista->establecerRevision(std::move(recargar), std::move(lista));
            return vista;
        },
        icono(Icono::agregar));
    // Nothing is loaded yet, so this call hides the empty row. It comes before cargarTodo(), which
    // runs at once up to its first wait and needs the widgets above in place.
    _pintarChips();
    lanzarSinEsperar(cargarTodo());
}

// Defined here because VentaService is only declared in the header, and unique_ptr needs the whole
// type to delete it.
EntregasPage::~EntregasPage() = default;

TableroEntregas *EntregasPage::tablero() const
{
    // A paint may still be queued for the next turn; doing it now means the caller gets a board
    // with the last list. The cast is needed because painting clears the pending flag.
    const_cast<EntregasPage *>(this)->_pintarTablero();
    auto *tablero = qobject_cast<TableroEntregas *>(pestanas()->contenidoActual());
    if (tablero)
        tablero->completarTandas();
    return tablero;
}

NuevaEntregaView *EntregasPage::nuevaEntrega() const
{
    // Null while another tab is the current one.
    return qobject_cast<NuevaEntregaView *>(pestanas()->contenidoActual());
}

bool EntregasPage::anchoAmplio() const
{
    // Measures the top-level window and not the page: 900 is already wide, 899 is not.
    return window()->width() >= 900;
}

void EntregasPage::recargar()
{
    lanzarSinEsperar(refrescarTablero());
}

QCoro::Task<> EntregasPage::cargarTodo()
{
    QPointer<EntregasPage> self(this);
    const int numero = _guardia.iniciar();
    _cargando = true;
    indicarCarga(true);
    EntregasService *s = _servicio.get();
    const QString id = _companyId;
    // Started together: each task runs up to its request before the next is made.
    QCoro::Task<QList<RepartidorInfo>> repartidores = s->listarRepartidores(id);
    // The service is used only before the first wait, so the raw pointer cannot outlive the page
    // here.
    QCoro::Task<QList<Entrega>> entregas = s->listar(id);
    QCoro::Task<ResumenEntregas> resumen = s->obtenerResumen(id);
    QCoro::Task<QList<CobroPendienteRepartidor>> cobros = s->obtenerCobrosPendientes(id);
    std::exception_ptr falla;
    // The four are awaited even when an earlier one fails; `falla` carries the failure past the
    // waits, and the optionals are opened below only when it is empty.
    std::optional<QList<RepartidorInfo>> r = co_await esperarCon(std::move(repartidores), falla);
    std::optional<QList<Entrega>> e = co_await esperarCon(std::move(entregas), falla);
    std::optional<ResumenEntregas> m = co_await esperarCon(std::move(resumen), falla);
    std::optional<QList<CobroPendienteRepartidor>> c =
        co_await esperarCon(std::move(cobros), falla);
    if (!self)
        co_return;
    // False when a reload started meanwhile: that one is newer, so both the answers and the
    // failure of this load are dropped.
    if (_guardia.terminar(numero)) {
        if (falla)
            _fallo(falla);
        else
            _guardar(std::move(*r), std::move(*e), std::move(*m), std::move(*c));
    }
    // The spinner belongs to the first load alone; reloads leave it be.
    _cargando = false;
    indicarCarga(false);
}

QString huellaRepartidor(const std::optional<QString> &idRepartidor,
                         const std::optional<QString> &nombreExterno)
{
    // The prefix keeps the two kinds of driver apart: a user with id 7 gives "usuario\n7" and an
    // outside person named 7 gives "externo\n7". The id wins when both are present.
    if (idRepartidor)
        return u"usuario\n"_s + *idRepartidor;
    if (nombreExterno)
        return u"externo\n"_s + *nombreExterno;
    return {};
}

QString huellaCobro(const QString &metodo, double monto)
{
    // Two fixed decimals make equal amounts equal as text: 150 and 150.004 in cash both give
    // "efectivo\n150.00", so a tiny difference in the double does not hide a saved collection.
    return metodo + u'\n' + QString::number(monto, 'f', 2);
}

namespace {

// What the action `accion` has left on the delivery, as huellaRepartidor, huellaCobro or the
// state give it.
QString huellaDeAccion(const Entrega &e, const QString &accion)
{
    // A user's delivery can carry that user's name too; the name counts as an outside person's
    // only when there is no id.
    if (accion == u"asignar")
        return huellaRepartidor(e.idRepartidor, e.idRepartidor ? std::nullopt : e.nombreRepartidor);
    // An uncollected delivery gives an empty text, which cannot match a huellaCobro, since that
    // one has at least the line break and the amount.
    if (accion == u"cobro")
        return e.cobrado
                   ? huellaCobro(e.metodoCobro.value_or(QString()), e.montoCobrado.value_or(0))
                   : QString();
    return e.estado;
}

// How "Sí se guardó" names the write a reload showed: several writes of one delivery may speak in
// the page's bar.
QString textoDeAccionGuardada(const Entrega &e, const QString &accion)
{
    const QString folio = e.folio.value_or(u"sin folio"_s);
    // Both values go in one arg() call, so a "%2" inside a driver's name is not taken for the
    // folio's place.
    if (accion == u"asignar")
        return u"la asignación de %1 a la entrega %2"_s.arg(e.nombreRepartidor.value_or(u"—"_s),
                                                            folio);
    if (accion == u"cobro")
        return u"el cobro de %1 de la entrega %2"_s.arg(formatearMoneda(e.montoCobrado.value_or(0)),
                                                        folio);
    if (e.estado == estado_entrega::enCamino)
        return u"la entrega %1 en camino"_s.arg(folio);
    if (e.estado == estado_entrega::entregado)
        return u"la entrega %1 como entregada"_s.arg(folio);
    if (e.estado == estado_entrega::cancelada)
        return u"la cancelación de la entrega %1"_s.arg(folio);
    return {};
}

} // namespace

// Only a board loaded after the write, and not overtaken, says whether the delivery is there.
// Landed when the reloaded delivery shows the value sent, and did not as it first left: another
// driver, amount or state (set from another PC, or by an earlier send of another value) proves
// nothing.
GuardiaReenvio *EntregasPage::guardiaAccion(const QString &idEntrega, const QString &accion,
                                            const QString &buscada)
{
    bool creada = false;
    // The key joins delivery, action and value, so collecting 100.00 and then 120.00 on one
    // delivery uses two guards, while repeating 100.00 finds the first one again.
    GuardiaReenvio *guardia = guardiaPorClave(_guardiasAccion, this, u"entrega"_s,
                                              idEntrega + u'\n' + accion + u'\n' + buscada, creada);
    // A guard found by its key was set up when it was created; setting it up again would replace
    // its review callbacks.
    if (!creada)
        return guardia;
    // Searches by id at every call because a reload replaces the whole list; the pointer returned
    // must not be kept across one.
    const auto entrega = [this, idEntrega]() -> const Entrega * {
        for (const Entrega &e : std::as_const(_entregas))
            if (e.idEntrega == idEntrega)
                return &e;
        return nullptr;
    };
    std::function<std::optional<QString>()> huella = [entrega, accion]() -> std::optional<QString> {
        if (const Entrega *e = entrega())
            return huellaDeAccion(*e, accion);
        // A delivery missing from the list is told apart from one whose fingerprint is empty, such
        // as one not collected yet.
        return std::nullopt;
    };
    const GuardiaReenvio::AlEnviar leer = reconocerCambio(std::move(huella), buscada);
    QPointer<GuardiaReenvio> vigilada(guardia);
    // Wraps the recogniser to add the name of what was saved. leer() runs with the outer lambda,
    // and its result then judges the reloads. The guard keeps this callback, so the callback holds
    // the guard weakly.
    GuardiaReenvio::AlEnviar alEnviar = [leer, vigilada, entrega, accion] {
        const GuardiaReenvio::Reconocer reconocer = leer();
        return GuardiaReenvio::Reconocer([reconocer, vigilada, entrega, accion](int veces) {
            const Reconocimiento visto = reconocer(veces);
            const Entrega *e = entrega();
            // The text is built from the reloaded delivery, so the bar shows the driver, amount or
            // state that the server returned.
            if (visto == Reconocimiento::guardada && vigilada && e)
                vigilada->nombrarGuardado(textoDeAccionGuardada(*e, accion));
            return visto;
        });
    };
    guardia->establecerRevision(
        GuardiaReenvio::recargaDe(this, &EntregasPage::_recargarParaRevisar), std::move(alEnviar));
    avisarEnBarra(guardia, this);
    return guardia;
}

QCoro::Task<ResultadoRecarga> EntregasPage::_recargarParaRevisar()
{
    QPointer<EntregasPage> self(this);
    co_await refrescarTablero();
    // A load still running means this one was overtaken, so the list may predate the write; the
    // empty result makes no claim either way.
    if (!self || _guardia.cargando())
        co_return ResultadoRecarga();
    co_return _errorTablero.isEmpty() ? ResultadoRecarga(true)
                                      : ResultadoRecarga::fallida(_errorTablero);
}

QCoro::Task<> EntregasPage::refrescarTablero()
{
    QPointer<EntregasPage> self(this);
    const int numero = _guardia.iniciar();
    EntregasService *s = _servicio.get();
    const QString id = _companyId;
    try {
        // One request at a time, each followed by a check of the page, because `s` belongs to it
        // and would dangle in the next call.
        QList<Entrega> entregas = co_await s->listar(id);
        if (!self)
            co_return;
        QList<RepartidorInfo> repartidores = co_await s->listarRepartidores(id);
        if (!self)
            co_return;
        ResumenEntregas resumen = co_await s->obtenerResumen(id);
        if (!self)
            co_return;
        QList<CobroPendienteRepartidor> cobros = co_await s->obtenerCobrosPendientes(id);
        // Nothing is stored until the four answers are in, so a failure halfway leaves the
        // previous lists on screen, still matching each other.
        if (!self || !_guardia.terminar(numero))
            co_return;
        _errorTablero.clear();
        _guardar(std::move(repartidores), std::move(entregas), resumen, std::move(cobros));
    } catch (...) {
        // The failure of an overtaken reload is dropped too: the newer one sets _errorTablero and
        // speaks for itself.
        if (self && _guardia.terminar(numero)) {
            _errorTablero = mensajeDeError(std::current_exception());
            _fallo(std::current_exception());
        }
    }
}

void EntregasPage::_guardar(QList<RepartidorInfo> repartidores, QList<Entrega> entregas,
                            ResumenEntregas resumen, QList<CobroPendienteRepartidor> cobros)
{
    _repartidores = std::move(repartidores);
    _entregas = std::move(entregas);
    _resumen = resumen;
    _cobros = std::move(cobros);
    _pintar();
}

void EntregasPage::_fallo(const std::exception_ptr &falla)
{
    reportarSalvoConexion(falla);
    mostrarMensajeAcento(this, mensajeDeError(falla), TipoMensaje::error);
}

void EntregasPage::_pintar()
{
    _pintarChips();
    // The board follows on the next turn (or when asked for): its first cards and the chips in
    // one turn would hold the window too long.
    if (!_tableroPendiente) {
        // Two loads ending before the queued turn share one paint, which shows the later list.
        _tableroPendiente = true;
        enOtroTurno(this, [this] { _pintarTablero(); });
    }
}

void EntregasPage::_pintarTablero()
{
    if (!_tableroPendiente)
        return;
    // Cleared before painting: when tablero() has painted first, the queued call finds the flag
    // down and returns without drawing the cards again.
    _tableroPendiente = false;
    if (auto *t = qobject_cast<TableroEntregas *>(pestanas()->contenidoActual()))
        t->mostrar();
}

void EntregasPage::_pintarChips()
{
    vaciarLayout(_filaChips);
    // Empty until a load succeeds; a later failure keeps the old counters.
    if (_resumen) {
        _filaChips->addWidget(
            chip(formatearEntero(_resumen->porSurtir), u"Por surtir"_s, colores::aviso, _chips));
        _filaChips->addWidget(chip(formatearEntero(_resumen->enCamino), u"En camino"_s,
                                   colores::informacion, _chips));
        _filaChips->addWidget(chip(formatearEntero(_resumen->entregadasHoy), u"Entregadas hoy"_s,
                                   colores::exito, _chips));
    }
    for (const CobroPendienteRepartidor &c : _cobros) {
        QString etiqueta = c.nombre;
        if (c.esExterno)
            etiqueta += u" (externo)"_s;
        // arg() acts on this literal alone, so a "%1" in the driver's name stays as written. Three
        // deliveries add " · 3 por cobrar" after the name.
        etiqueta += u" · %1 por cobrar"_s.arg(formatearEntero(c.cantidadEntregas));
        _filaChips->addWidget(
            chip(formatearMoneda(c.montoTotal), etiqueta, colores::naranja, _chips));
    }
    // Hidden when there is neither a summary nor a pending collection, so that no empty row is
    // left under the title.
    _chips->setVisible(_resumen || !_cobros.isEmpty());
}

} // namespace tvx
