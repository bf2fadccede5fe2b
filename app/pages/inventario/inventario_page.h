// Section 6, inventory: the tabs "Buscar productos", "Alertas de stock", "Sin movimiento" and
// "Movimientos". A tab starts afresh each time it is shown; the movements tab's product filter
// belongs to the page, so that "Ver movimientos" on a dead-stock card can lead there.
#pragma once

#include "core/widgets/pagina_pestanas.h"
#include "pages/inventario/movimientos_tab.h"

#include <QString>

#include <memory>
#include <optional>

namespace tvx {

class BuscarProductosTab;
class InventarioService;
class SinMovimientoTab;

class InventarioPage : public PaginaPestanas
{
    Q_OBJECT
public:
    enum class Pestana { buscar, alertas, sinMovimiento, movimientos };

    explicit InventarioPage(QString companyId, QWidget *parent = nullptr);
    ~InventarioPage() override;

    const QString &companyId() const { return _companyId; }
    // The tab on screen, or null when another one is shown.
    BuscarProductosTab *buscarProductos() const;
    SinMovimientoTab *sinMovimiento() const;
    MovimientosTab *movimientosTab() const;

    // Shows the movements of one product.
    void verMovimientosDe(const QString &idProducto, const QString &nombre);
    void quitarFiltroProductoMovimientos();

private:
    QString _companyId;
    // One for the page's life, shared by the tabs and the adjustment dialog.
    std::unique_ptr<InventarioService> _inventario;
    std::optional<FiltroProductoMovimientos> _filtro;
};

} // namespace tvx
