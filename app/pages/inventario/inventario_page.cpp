/*
 * Ties the inventory tabs to one shared service and one product filter, both held by the page.
 * Each tab is registered as a function that builds it on demand, and the function reads the page's
 * fields when it runs, not when it is registered. A request for one product's movements stores the
 * filter first, then updates the movements tab on screen or switches to it.
 */
#include "pages/inventario/inventario_page.h"

#include "core/services/inventario_service.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "pages/inventario/alertas_stock_tab.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/sin_movimiento_tab.h"

using namespace Qt::Literals::StringLiterals;

namespace tvx {

InventarioPage::InventarioPage(QString companyId, QWidget *parent)
    : PaginaPestanas(Icono::caja, u"Inventario"_s, parent), _companyId(std::move(companyId)),
      _inventario(std::make_unique<InventarioService>())
{
    setObjectName(u"inventarioPage"_s);
    // The order of registration must match Pestana: int(Pestana::movimientos) is 3, the index of
    // the fourth tab added here.
    pestanas()->agregarPestana(
        u"Buscar productos"_s, [this] { return new BuscarProductosTab(_companyId); },
        icono(Icono::buscar));
    pestanas()->agregarPestana(
        u"Alertas de stock"_s,
        [this] { return new AlertasStockTab(_companyId, _inventario.get()); },
        icono(Icono::advertencia));
    pestanas()->agregarPestana(
        u"Sin movimiento"_s,
        [this] {
            return new SinMovimientoTab(
                _companyId, _inventario.get(),
                [this](const QString &id, const QString &nombre) { verMovimientosDe(id, nombre); });
        },
        icono(Icono::relojArena));
    pestanas()->agregarPestana(
        u"Movimientos"_s,
        [this] {
            return new MovimientosTab(_companyId, _inventario.get(), _filtro,
                                      [this] { quitarFiltroProductoMovimientos(); });
        },
        icono(Icono::historial));
}

// Defined here because the unique_ptr needs the complete InventarioService to delete it, and the
// header only forward-declares it.
InventarioPage::~InventarioPage() = default;

BuscarProductosTab *InventarioPage::buscarProductos() const
{
    return qobject_cast<BuscarProductosTab *>(pestanas()->contenidoActual());
}

SinMovimientoTab *InventarioPage::sinMovimiento() const
{
    return qobject_cast<SinMovimientoTab *>(pestanas()->contenidoActual());
}

MovimientosTab *InventarioPage::movimientosTab() const
{
    return qobject_cast<MovimientosTab *>(pestanas()->contenidoActual());
}

void InventarioPage::verMovimientosDe(const QString &idProducto, const QString &nombre)
{
    _filtro = FiltroProductoMovimientos{idProducto, nombre};
    if (MovimientosTab *tab = movimientosTab())
        tab->establecerFiltro(_filtro);
    else // built with the filter, so its first load already carries it
        pestanas()->mostrarPestana(int(Pestana::movimientos));
}

void InventarioPage::quitarFiltroProductoMovimientos()
{
    // Cleared in the page as well as in the tab, so a movements tab built later starts unfiltered.
    _filtro.reset();
    if (MovimientosTab *tab = movimientosTab())
        tab->establecerFiltro(_filtro);
}

} // namespace tvx
