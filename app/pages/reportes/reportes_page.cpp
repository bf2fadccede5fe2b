/*
 * Sets up the reports page with its three tabs and sends a reload to the one on screen. Each tab
 * is registered as a function that builds it from the company data held here, and starts its own
 * first load in its constructor. Later reloads through the page start from F5 or recargar, which
 * finds the current tab by its type.
 */
#include "pages/reportes/reportes_page.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "pages/reportes/corte_caja_tab.h"
#include "pages/reportes/utilidad_tab.h"
#include "pages/reportes/ventas_por_revisar_tab.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ReportesPage::ReportesPage(QString companyId, QString companyName, QString zonaHoraria,
                           QWidget *parent)
    : PaginaPestanas(Icono::graficaBarras, u"Reportes"_s, parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _zonaHoraria(std::move(zonaHoraria))
{
    // The lambdas read the members when a tab is built, so the page must outlive its tabs'
    // creation.
    pestanas()->agregarPestana(
        u"Corte de caja"_s,
        [this] { return new CorteCajaTab(_companyId, _companyName, _zonaHoraria); },
        icono(Icono::caja));
    pestanas()->agregarPestana(
        u"Utilidad"_s, [this] { return new UtilidadTab(_companyId, _companyName, _zonaHoraria); },
        icono(Icono::tendenciaAlza));
    pestanas()->agregarPestana(
        u"Ventas por revisar"_s,
        [this] { return new VentasPorRevisarTab(_companyId, _zonaHoraria); }, icono(Icono::exito));
    recargarConF5([this] { recargar(); });
}

CorteCajaTab *ReportesPage::corteCaja() const
{
    // qobject_cast gives null for another type and for a null pointer, so callers must check the
    // result.
    return qobject_cast<CorteCajaTab *>(pestanas()->contenidoActual());
}

UtilidadTab *ReportesPage::utilidad() const
{
    return qobject_cast<UtilidadTab *>(pestanas()->contenidoActual());
}

VentasPorRevisarTab *ReportesPage::ventasPorRevisar() const
{
    return qobject_cast<VentasPorRevisarTab *>(pestanas()->contenidoActual());
}

void ReportesPage::recargar()
{
    // The three lookups cast the same widget, so at most one matches; with no match nothing is
    // loaded.
    if (CorteCajaTab *tab = corteCaja())
        lanzarSinEsperar(tab->cargar());
    else if (UtilidadTab *tab = utilidad())
        lanzarSinEsperar(tab->cargar());
    else if (VentasPorRevisarTab *tab = ventasPorRevisar())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
