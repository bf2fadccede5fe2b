/*
 * Places a row of summary figures above three sub-tabs that work with core charges. The tab owns
 * both services and lends plain pointers to them to the views. The charging and pending views also
 * receive a callback to refrescarResumen, through which they can have the figures read again. The
 * row stays hidden until a first summary arrives, and a later failure leaves the last figures in
 * place.
 */
#include "pages/garantias/cascos_tab.h"

#include "core/network/network_exception.h"
#include "core/network/reporte_errores.h"
#include "core/services/venta_service.h"
#include "core/utils/formato.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/utilidades_layout.h"
#include "pages/garantias/cascos_pendientes_view.h"
#include "pages/garantias/cobrar_casco_view.h"
#include "pages/garantias/config_cascos_view.h"
#include "pages/garantias/estados_garantia.h"
#include "pages/garantias/kpi_mini.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

CascosTab::CascosTab(QString companyId, QWidget *padre)
    : QWidget(padre), _companyId(std::move(companyId)),
      _cascos(std::make_unique<CascosService>()), _ventas(std::make_unique<VentaService>())
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(12);
    _filaKpis = new QWidget;
    _kpis = new QHBoxLayout(_filaKpis);
    _kpis->setContentsMargins(0, 0, 0, 0);
    _kpis->setSpacing(8);
    _filaKpis->hide();
    columna->addWidget(_filaKpis);

    _subPestanas = new PestanasFrescas;
    _subPestanas->setObjectName(u"subPestanas"_s);
    marcarPieza(_subPestanas->barra(), "subpestanas");
    // The factories below capture this by copy, since the local itself ends with the constructor.
    auto alCambiar = [this] { return refrescarResumen(); };
    _subPestanas->agregarPestana(
        u"Cobrar"_s,
        [this, alCambiar] {
            return new CobrarCascoView(_companyId, _cascos.get(), _ventas.get(), alCambiar, this);
        },
        icono(Icono::pagos));
    _subPestanas->agregarPestana(
        u"Pendientes"_s,
        [this, alCambiar] {
            // Here the tab is passed as the surface for message bars, not as the parent, which is
            // left at its default.
            return new CascosPendientesView(_companyId, _cascos.get(), alCambiar, this);
        },
        icono(Icono::historial));
    _subPestanas->agregarPestana(
        u"Configurar"_s,
        [this] { return new ConfigCascosView(_companyId, _cascos.get(), this); },
        icono(Icono::engrane));
    columna->addWidget(_subPestanas, 1);

    lanzarSinEsperar(refrescarResumen());
}

// Defined here, where both service types are complete, because destroying the unique_ptr members
// requires that.
CascosTab::~CascosTab() = default;

QList<KpiMini *> CascosTab::kpis() const
{
    return widgetsDe<KpiMini>(_kpis);
}

// Gives null unless this sub-tab is the current one, since only the current content is examined.
// The two accessors that follow work the same way.
CobrarCascoView *CascosTab::cobrar() const
{
    return qobject_cast<CobrarCascoView *>(_subPestanas->contenidoActual());
}

CascosPendientesView *CascosTab::pendientes() const
{
    return qobject_cast<CascosPendientesView *>(_subPestanas->contenidoActual());
}

ConfigCascosView *CascosTab::configuracion() const
{
    return qobject_cast<ConfigCascosView *>(_subPestanas->contenidoActual());
}

void CascosTab::_pintarKpis()
{
    // The row is emptied before the summary is tested, so repeated calls do not pile up figures
    // and a missing summary leaves nothing behind.
    vaciarLayout(_kpis);
    _filaKpis->setVisible(_resumen.has_value());
    if (!_resumen)
        return;
    _kpis->addWidget(
        new KpiMini(u"Pendientes"_s, formatearEntero(_resumen->totalPendientes), colores::aviso),
        1);
    _kpis->addWidget(
        new KpiMini(u"Pasivo"_s, fmtGarantias(_resumen->pasivoPendiente), colores::morado), 1);
    _kpis->addWidget(
        new KpiMini(u"Devueltos (mes)"_s, formatearEntero(_resumen->devueltosMes), colores::exito),
        1);
    _kpis->addWidget(new KpiMini(u"Perdidos (mes)"_s, formatearEntero(_resumen->perdidosMes),
                                 colores::grisPizarra),
                     1);
}

// The constructor and the views' callback can both start this, so calls may overlap. Each takes a
// number from the guard, and an answer whose number is rejected changes nothing and shows no
// error.
QCoro::Task<> CascosTab::refrescarResumen()
{
    QPointer<CascosTab> self(this);
    const int numero = _guardia.iniciar();
    std::optional<ResumenCascos> resumen;
    std::exception_ptr falla;
    try {
        resumen = co_await _cascos->obtenerResumen(_companyId);
    } catch (...) {
        falla = std::current_exception();
    }
    if (!self || !_guardia.terminar(numero))
        co_return;
    if (falla) {
        reportarSalvoConexion(falla);
        errorGarantias(this, mensajeDeError(falla));
        co_return;
    }
    _resumen = std::move(resumen);
    _pintarKpis();
}

} // namespace tvx
