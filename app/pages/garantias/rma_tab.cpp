/*
 * Keeps the claims, their summary and the lists the form needs, and hands them to whichever
 * sub-tab is on screen. Two loads fill that state, cargarTodo() at construction and
 * refrescarLista() after a change; both take a number from the same guard, so a load that was
 * overtaken drops its result. The sub-tab views are built by callbacks and reach back into the tab
 * to announce a new claim, ask for a reload or check an unanswered write. The tab can be destroyed
 * while a request is in flight, so the loads test a QPointer before touching members again.
 */
#include "pages/garantias/rma_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/offline/carga_catalogo.h"
#include "core/services/cliente_service.h"
#include "core/services/proveedor_service.h"
#include "core/services/venta_service.h"
#include "core/utils/desenlace.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/kpi_mini.h"
#include "pages/garantias/lista_rma_view.h"
#include "pages/garantias/nuevo_rma_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

RmaTab::RmaTab(QString companyId, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)),
      _garantias(std::make_unique<GarantiasService>()),
      _clientesService(std::make_unique<ClienteService>()),
      _proveedoresService(std::make_unique<ProveedorService>()),
      _ventasService(std::make_unique<VentaService>())
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    _filaKpis = new QWidget;
    _kpis = new QHBoxLayout(_filaKpis);
    _kpis->setContentsMargins(0, 0, 0, 0);
    _kpis->setSpacing(8);
    // Hidden until a summary arrives; from then on _pintarKpis() decides.
    _filaKpis->hide();
    columna->addWidget(_filaKpis);

    _subPestanas = new PestanasFrescas;
    _subPestanas->setObjectName(u"subPestanas"_s);
    // The order of these two calls fixes the indices: "Mis RMA" is 1, the number _alRegistrar()
    // jumps to.
    _subPestanas->agregarPestana(
        u"Nuevo registro"_s, [this] { return _crearFormulario(); }, icono(Icono::agregar));
    _subPestanas->agregarPestana(
        u"Mis RMA"_s, [this] { return _crearLista(); }, icono(Icono::historial));
    columna->addWidget(_subPestanas, 1);

    // Has to come last: cargarTodo() runs as far as its first co_await right here, and on the way
    // it asks _subPestanas for the list.
    lanzarSinEsperar(cargarTodo());
}

// Defaulted here and not in the header, where some of the services are only forward-declared:
// unique_ptr needs the complete type to delete them.
RmaTab::~RmaTab() = default;

QList<KpiMini *> RmaTab::kpis() const
{
    return widgetsDe<KpiMini>(_kpis);
}

NuevoRmaView *RmaTab::formulario() const
{
    return qobject_cast<NuevoRmaView *>(_subPestanas->contenidoActual());
}

ListaRmaView *RmaTab::lista() const
{
    return qobject_cast<ListaRmaView *>(_subPestanas->contenidoActual());
}

QWidget *RmaTab::_crearFormulario()
{
    // The form is given the lists as they stand now, possibly still empty; cargarTodo() shows the
    // sub-tab again once they have arrived.
    auto *vista = new NuevoRmaView(
        _companyId, _garantias.get(), _ventasService.get(), _clientes, _productos, _proveedores,
        [this] { _alRegistrar(); }, this);
    QPointer<RmaTab> self(this);
    // The captures of a coroutine lambda live in the closure, not in the coroutine's frame, so
    // `self` is read before the first suspension and not after it.
    GuardiaReenvio::Recargar recargar = [self]() -> QCoro::Task<ResultadoRecarga> {
        if (!self)
            co_return ResultadoRecarga();
        co_return co_await self->_recargarParaRevisar();
    };
    std::function<const QList<RMA> &()> lista = [this]() -> const QList<RMA> & { return _rmas; };
    vista->establecerRevision(std::move(recargar), std::move(lista));
    return vista;
}

QWidget *RmaTab::_crearLista()
{
    // A plain function handing back the tab's own coroutine: nothing it needs lives in a card.
    auto *vista = new ListaRmaView(
        _garantias.get(), [this] { return refrescarLista(); }, this);
    std::function<std::optional<RMA>(const QString &)> buscar =
        [this](const QString &idRma) -> std::optional<RMA> {
        // Searches what the last successful load left in _rmas and hands back a copy, which stays
        // valid when a later load replaces the list. An unknown id gives nullopt.
        for (const RMA &rma : std::as_const(_rmas))
            if (rma.idRma == idRma)
                return rma;
        return std::nullopt;
    };
    vista->establecerRevision(GuardiaReenvio::recargaDe(this, &RmaTab::_recargarParaRevisar),
                              std::move(buscar));
    vista->mostrar(_rmas, _cargando);
    return vista;
}

void RmaTab::_alRegistrar()
{
    // The reload is started first and not waited for. The list opens with the claims already held
    // and is painted again when refrescarLista() finds it on screen.
    lanzarSinEsperar(refrescarLista());
    _subPestanas->mostrarPestana(1);
}

void RmaTab::_pintarKpis()
{
    // Cleared before the early return, so that without a summary the row is empty as well as
    // hidden.
    vaciarLayout(_kpis);
    _filaKpis->setVisible(_resumen.has_value());
    if (!_resumen)
        return;
    _kpis->addWidget(new KpiMini(u"Abiertas"_s, formatearEntero(_resumen->totalAbiertas),
                                 colorEstadoRma(u"recibido"_s)),
                     1);
    _kpis->addWidget(new KpiMini(u"En revisión"_s, formatearEntero(_resumen->enRevision),
                                 colorEstadoRma(u"revision_tecnica"_s)),
                     1);
    _kpis->addWidget(new KpiMini(u"Con proveedor"_s,
                                 formatearEntero(_resumen->esperandoProveedor),
                                 colorEstadoRma(u"enviado_proveedor"_s)),
                     1);
    _kpis->addWidget(
        new KpiMini(u"Reembolsado (mes)"_s, fmtGarantias(_resumen->reembolsadoMes), colores::exito),
        1);
}

QCoro::Task<> RmaTab::cargarTodo()
{
    QPointer<RmaTab> self(this);
    // The number identifies this load: if another one starts before it ends, terminar() turns it
    // down below.
    const int numero = _guardia.iniciar();
    _cargando = true;
    if (ListaRmaView *vista = lista())
        vista->mostrar(_rmas, true);

    // All five start now; they are awaited one by one.
    auto clientes = capturar(_clientesService->obtenerClientes(_companyId));
    auto productos = capturar(productosDelCatalogo(_companyId, this));
    auto proveedores = capturar(_proveedoresService->obtenerProveedores(_companyId));
    auto rmas = capturar(_garantias->listar(_companyId));
    auto resumen = capturar(_garantias->obtenerResumen(_companyId));
    Resultado<QList<Cliente>> rClientes = co_await std::move(clientes);
    Resultado<QList<Producto>> rProductos = co_await std::move(productos);
    Resultado<QList<Proveedor>> rProveedores = co_await std::move(proveedores);
    Resultado<QList<RMA>> rRmas = co_await std::move(rmas);
    Resultado<ResumenRMA> rResumen = co_await std::move(resumen);

    // Since the first co_await only locals have been used. `self` is tested first because _guardia
    // is a member and goes away with the tab.
    if (!self || !_guardia.terminar(numero))
        co_return;
    _cargando = false;
    const std::exception_ptr fallas[] = {rClientes.falla, rProductos.falla, rProveedores.falla,
                                         rRmas.falla, rResumen.falla};
    // First in the order of the array, not in time: if products and summary both fail, the
    // products' error is the one reported, and just one message appears.
    std::exception_ptr primera;
    for (const std::exception_ptr &f : fallas)
        if (f && !primera)
            primera = f;
    _errorLista = primera ? mensajeDeError(primera) : QString();
    if (primera) {
        // All or nothing: what did arrive is dropped with the rest.
        reportarSalvoConexion(primera);
        errorGarantias(this, _errorLista);
    } else {
        // Every `valor` can be dereferenced here, because none of the five results carries a
        // failure.
        _clientes = std::move(*rClientes.valor);
        _productos = std::move(*rProductos.valor);
        _proveedores = std::move(*rProveedores.valor);
        _rmas = std::move(*rRmas.valor);
        _resumen = std::move(*rResumen.valor);
    }
    // Also runs after a failure: it then repaints the summary from before, or leaves the row
    // hidden if there was none.
    _pintarKpis();
    if (ListaRmaView *vista = lista())
        vista->mostrar(_rmas, false);
    else if (!primera)
        _subPestanas->mostrarPestana(_subPestanas->pestanaActual()); // the form gets the lists
}

// Only a list loaded after the write, and not overtaken, says whether the claim is there.
QCoro::Task<ResultadoRecarga> RmaTab::_recargarParaRevisar()
{
    QPointer<RmaTab> self(this);
    co_await refrescarLista();
    // Another load still under way means _rmas and _errorLista do not speak for this reload, so
    // the answer is the default result, neither loaded nor failed.
    if (!self || _guardia.cargando())
        co_return ResultadoRecarga();
    co_return _errorLista.isEmpty() ? ResultadoRecarga(true)
                                    : ResultadoRecarga::fallida(_errorLista);
}

QCoro::Task<> RmaTab::refrescarLista()
{
    QPointer<RmaTab> self(this);
    const int numero = _guardia.iniciar();
    std::optional<QList<RMA>> rmas;
    std::optional<ResumenRMA> resumen;
    std::exception_ptr falla;
    // Both answers wait in locals until the two requests are through: if the summary fails after
    // the claims arrived, neither member changes and the counters keep matching the list.
    try {
        rmas = co_await _garantias->listar(_companyId);
        // The tab (and its service) may be gone by now.
        if (self)
            resumen = co_await _garantias->obtenerResumen(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    // Covers the skipped summary too: with the tab gone this returns before the empty `resumen`
    // could be dereferenced.
    if (!self || !_guardia.terminar(numero))
        co_return;
    _errorLista = falla ? mensajeDeError(falla) : QString();
    if (falla) {
        reportarSalvoConexion(falla);
        errorGarantias(this, _errorLista);
        co_return;
    }
    _cargando = false;
    _rmas = std::move(*rmas);
    _resumen = std::move(*resumen);
    _pintarKpis();
    if (ListaRmaView *vista = lista())
        vista->mostrar(_rmas, false);
}

} // namespace tvx
