// "RMA / Garantías": the company's claim counters over the sub-tabs "Nuevo registro" (register
// a claim) and "Mis RMA" (the claims with their actions). It loads everything when it is built,
// so showing the tab again starts afresh.
#pragma once

#include "core/models/cliente.h"
#include "core/models/producto.h"
#include "core/models/proveedor.h"
#include "core/widgets/guardia_carga.h"
#include "pages/garantias/garantias_service.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QWidget;

namespace tvx {

class ClienteService;
class KpiMini;
class ListaRmaView;
class NuevoRmaView;
class PestanasFrescas;
class ProveedorService;
class VentaService;
struct ResultadoRecarga;

class RmaTab : public QWidget
{
    Q_OBJECT
public:
    explicit RmaTab(QString companyId, QWidget *padre = nullptr);
    ~RmaTab() override;

    bool cargando() const { return _cargando; }
    const QList<RMA> &rmas() const { return _rmas; }
    const std::optional<ResumenRMA> &resumen() const { return _resumen; }
    const QList<Cliente> &clientes() const { return _clientes; }
    const QList<Producto> &productos() const { return _productos; }
    const QList<Proveedor> &proveedores() const { return _proveedores; }

    // Empty while no summary has been loaded.
    QList<KpiMini *> kpis() const;
    PestanasFrescas *subPestanas() const { return _subPestanas; }
    // The sub-tab on screen, or null when the other one is shown.
    NuevoRmaView *formulario() const;
    ListaRmaView *lista() const;

    // Customers, products, suppliers, claims and summary, all at once and all or nothing.
    QCoro::Task<> cargarTodo();
    // After a change: the claims, then the summary; a failure keeps what is shown.
    QCoro::Task<> refrescarLista();

private:
    QWidget *_crearFormulario();
    QWidget *_crearLista();
    void _pintarKpis();
    void _alRegistrar();
    QCoro::Task<ResultadoRecarga> _recargarParaRevisar();

    QString _companyId;
    std::unique_ptr<GarantiasService> _garantias;
    std::unique_ptr<ClienteService> _clientesService;
    std::unique_ptr<ProveedorService> _proveedoresService;
    std::unique_ptr<VentaService> _ventasService;

    bool _cargando = false;
    QString _errorLista; // the last load's failure; empty when it loaded
    GuardiaCarga _guardia;
    QList<Cliente> _clientes;
    QList<Producto> _productos;
    QList<Proveedor> _proveedores;
    QList<RMA> _rmas;
    std::optional<ResumenRMA> _resumen;

    QWidget *_filaKpis;
    QHBoxLayout *_kpis;
    PestanasFrescas *_subPestanas;
};

} // namespace tvx
