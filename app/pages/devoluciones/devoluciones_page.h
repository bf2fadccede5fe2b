// Section 15, returns: the tabs "Buscar venta" (return units of a sale, cancel it, reprint its
// ticket) and "Historial" (the registered returns). A tab starts afresh each time it is shown.
#pragma once

#include "core/widgets/pagina_pestanas.h"

#include <QString>

#include <memory>

namespace tvx {

class BuscarVentaTab;
class DevolucionesService;
class HistorialTab;
class VentaService;

class DevolucionesPage : public PaginaPestanas
{
    Q_OBJECT
public:
    explicit DevolucionesPage(QString companyId, QWidget *parent = nullptr);
    ~DevolucionesPage() override;

    const QString &companyId() const { return _companyId; }
    // The tab on screen, or null when the other one is shown.
    BuscarVentaTab *buscarVenta() const;
    HistorialTab *historial() const;
    // As F5: reloads the list of the tab on screen.
    void recargar();

private:
    QString _companyId;
    // One of each for the page's life, shared by both tabs.
    std::unique_ptr<VentaService> _ventas;
    std::unique_ptr<DevolucionesService> _devoluciones;
};

} // namespace tvx
