/*
 * Shows the two returns tabs and sends F5 to whichever is on screen. The page creates the sale and
 * returns services and lends them to the tabs as plain pointers, through factories handed to the
 * tab container. It keeps no pointer to a tab: buscarVenta() and historial() ask the container for
 * its current content, and recargar() builds on them to choose which request to start.
 */
#include "pages/devoluciones/devoluciones_page.h"

#include "core/services/venta_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "pages/devoluciones/buscar_venta_tab.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/devoluciones/historial_tab.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DevolucionesPage::DevolucionesPage(QString companyId, QWidget *parent)
    : PaginaPestanas(Icono::devolucion, u"Devoluciones"_s, parent),
      _companyId(std::move(companyId)), _ventas(std::make_unique<VentaService>()),
      _devoluciones(std::make_unique<DevolucionesService>())
{
    pestanas()->agregarPestana(
        u"Buscar venta"_s,
        [this] { return new BuscarVentaTab(_companyId, _ventas.get(), _devoluciones.get()); },
        icono(Icono::buscar));
    pestanas()->agregarPestana(
        u"Historial"_s, [this] { return new HistorialTab(_companyId, _devoluciones.get()); },
        icono(Icono::historial));
    recargarConF5([this] { recargar(); });
}

// Defaulted here and not in the header, where the services are only forward declared: unique_ptr
// needs their full types to delete them.
DevolucionesPage::~DevolucionesPage() = default;

BuscarVentaTab *DevolucionesPage::buscarVenta() const
{
    return qobject_cast<BuscarVentaTab *>(pestanas()->contenidoActual());
}

HistorialTab *DevolucionesPage::historial() const
{
    return qobject_cast<HistorialTab *>(pestanas()->contenidoActual());
}

void DevolucionesPage::recargar()
{
    // At most one of the two casts succeeds, so one reload starts, or none when the current
    // content is neither tab. The task is not awaited here.
    if (BuscarVentaTab *tab = buscarVenta())
        lanzarSinEsperar(tab->buscar());
    else if (HistorialTab *tab = historial())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
