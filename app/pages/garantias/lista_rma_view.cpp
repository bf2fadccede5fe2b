/*
 * Shows one of three things in the same space: a spinner while loading, a text when there are no
 * claims, or a page of claim cards. mostrar stores the list, and _pintar draws from that stored
 * copy, both then and when the pager asks for another page. Cards are short-lived, so the resend
 * guards live here in _guardias, keyed by claim and action, and a rebuilt card gets the same guard
 * back through the function it is given.
 */
#include "pages/garantias/lista_rma_view.h"

#include "core/widgets/dialogos.h"
#include "core/widgets/indicador_circular.h"
#include "core/widgets/lista_paginada.h"
#include "core/widgets/tema.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/tarjeta_rma.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ListaRmaView::ListaRmaView(GarantiasService *servicio, std::function<QCoro::Task<>()> alCambiar,
                           QWidget *superficie, QWidget *padre)
    : QWidget(padre), _servicio(servicio), _alCambiar(std::move(alCambiar)),
      _superficie(superficie)
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(10);

    _indicador = new IndicadorCircular(32);
    raiz->addWidget(_indicador, 1, Qt::AlignCenter);
    _vacio = crearEtiqueta(u"Sin registros de garantía"_s);
    _vacio->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(_vacio, QColor(colores::textoSecundario));
    raiz->addWidget(_vacio, 1);

    _desplazable = new ListaPaginada([this] { _pintar(); }, 10);
    raiz->addWidget(_desplazable, 1);

    _pintar();
}

void ListaRmaView::establecerRevision(GuardiaReenvio::Recargar recargar,
                                      std::function<std::optional<RMA>(const QString &)> buscar)
{
    _recargarRevision = std::move(recargar);
    _buscar = std::move(buscar);
    // Cards already on screen are updated here; those built later get the stored copies in
    // _pintar. A guard copies both functions when it is created, so this call belongs before the
    // first press of an action.
    for (TarjetaRma *tarjeta : std::as_const(_tarjetas))
        tarjeta->establecerRevision(_recargarRevision, _buscar);
}

void ListaRmaView::mostrar(const QList<RMA> &rmas, bool cargando)
{
    _rmas = rmas;
    _cargando = cargando;
    // The pager goes back to its start before drawing, otherwise _pintar would build the page left
    // over from the previous list.
    _desplazable->lote().reiniciar();
    _pintar();
}

void ListaRmaView::_pintar()
{
    // Forgotten first, because the calls below replace the cards these pointers refer to. Loading
    // wins over content: with 5 stored claims and _cargando true, just the spinner is visible.
    _tarjetas.clear();
    _indicador->setVisible(_cargando);
    _vacio->setVisible(!_cargando && _rmas.isEmpty());
    _desplazable->setVisible(!_cargando && !_rmas.isEmpty());
    if (_cargando || _rmas.isEmpty()) {
        _desplazable->vaciar();
        return;
    }
    _tarjetas = _desplazable->mostrarPagina(_rmas, [this](const RMA &rma) {
        auto *tarjeta = new TarjetaRma(rma, _servicio, _alCambiar, _superficie);
        tarjeta->establecerRevision(_recargarRevision, _buscar);
        // The id is copied into the callback, which runs on a later press, when the rma reference
        // is no longer valid.
        const QString id = rma.idRma;
        tarjeta->establecerGuardias([this, id](const QString &accion, const QString &hacia) {
            return _guardiaPara(id, accion, hacia);
        });
        return tarjeta;
    });
}

GuardiaReenvio *ListaRmaView::guardiaAccion(const QString &idRma, const QString &accion) const
{
    // Must build the key exactly as _guardiaPara does, id, newline, action. Gives null until that
    // action has asked for its guard.
    return _guardias.value(idRma + u'\n' + accion);
}

// Landed when the reloaded claim is in the state the action leads to, and was not as it first
// left.
GuardiaReenvio *ListaRmaView::_guardiaPara(const QString &idRma, const QString &accion,
                                           const QString &hacia)
{
    bool creada = false;
    GuardiaReenvio *guardia =
        guardiaPorClave(_guardias, this, u"garantía"_s, idRma + u'\n' + accion, creada);
    // A guard found in the hash is already wired; going on would connect its message bar a second
    // time.
    if (!creada)
        return guardia;
    const std::function<std::optional<RMA>(const QString &)> buscar = _buscar;
    const auto estado = [buscar, idRma]() -> std::optional<QString> {
        const std::optional<RMA> rma = buscar ? buscar(idRma) : std::nullopt;
        return rma ? std::optional<QString>(rma->estado) : std::nullopt;
    };
    guardia->establecerRevision(_recargarRevision, reconocerCambio(estado, hacia));
    avisarEnBarra(guardia, _superficie ? _superficie : this, avisoDeGuardiaGarantias);
    return guardia;
}

} // namespace tvx
