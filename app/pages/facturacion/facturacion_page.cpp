/*
 * Assembles the invoicing screen from three tabs that share the page's company id and its one
 * FacturacionService. Each tab is handed over as a factory that builds a new widget when called,
 * so a tab's state does not live in the page. The accessors look only at the content on screen, so
 * at most one of them is non-null at a time, and recargar relies on that to pick which list to
 * load.
 */
#include "pages/facturacion/facturacion_page.h"

#include "core/services/facturacion_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "pages/facturacion/configuracion_fiscal_tab.h"
#include "pages/facturacion/generar_factura_tab.h"
#include "pages/facturacion/historial_facturas_tab.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

FacturacionPage::FacturacionPage(QString companyId, QWidget *parent)
    : PaginaPestanas(Icono::recibo, u"Facturación (CFDI 4.0)"_s, parent),
      _companyId(std::move(companyId)), _servicio(std::make_unique<FacturacionService>())
{
    pestanas()->agregarPestana(
        u"Configuración fiscal"_s,
        [this] { return new ConfiguracionFiscalTab(_companyId, _servicio.get()); },
        icono(Icono::engrane));
    pestanas()->agregarPestana(
        u"Generar factura"_s, [this] { return new GenerarFacturaTab(_companyId, _servicio.get()); },
        icono(Icono::recibo));
    pestanas()->agregarPestana(
        u"Historial"_s, [this] { return new HistorialFacturasTab(_companyId, _servicio.get()); },
        icono(Icono::historial));
    recargarConF5([this] { recargar(); });
}

// Defined here, where FacturacionService is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
FacturacionPage::~FacturacionPage() = default;

ConfiguracionFiscalTab *FacturacionPage::configuracion() const
{
    // The cast gives null both for another kind of tab and for no content.
    return qobject_cast<ConfiguracionFiscalTab *>(pestanas()->contenidoActual());
}

GenerarFacturaTab *FacturacionPage::generar() const
{
    return qobject_cast<GenerarFacturaTab *>(pestanas()->contenidoActual());
}

HistorialFacturasTab *FacturacionPage::historial() const
{
    return qobject_cast<HistorialFacturasTab *>(pestanas()->contenidoActual());
}

void FacturacionPage::recargar()
{
    // The settings form has no refresh: a reload would drop what was typed.
    if (GenerarFacturaTab *tab = generar())
        lanzarSinEsperar(tab->cargar());
    else if (HistorialFacturasTab *tab = historial())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
