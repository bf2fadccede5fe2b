// "Cascos": the company's core counters over the sub-tabs "Cobrar" (charge a core on a recent
// sale), "Pendientes" (charges by state) and "Configurar" (each product's core setting). Every
// sub-tab is built afresh when shown; the counters load when the tab is built.
#pragma once

#include "core/widgets/guardia_carga.h"
#include "pages/garantias/garantias_service.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;

namespace tvx {

class CascosPendientesView;
class CobrarCascoView;
class ConfigCascosView;
class KpiMini;
class PestanasFrescas;
class VentaService;

class CascosTab : public QWidget
{
    Q_OBJECT
public:
    explicit CascosTab(QString companyId, QWidget *padre = nullptr);
    ~CascosTab() override;

    const std::optional<ResumenCascos> &resumen() const { return _resumen; }
    // Empty while no summary has been loaded.
    QList<KpiMini *> kpis() const;
    PestanasFrescas *subPestanas() const { return _subPestanas; }
    // The sub-tab on screen, or null when another one is shown.
    CobrarCascoView *cobrar() const;
    CascosPendientesView *pendientes() const;
    ConfigCascosView *configuracion() const;

    // A failure keeps the counters shown.
    QCoro::Task<> refrescarResumen();

    static constexpr int indiceCobrar = 0;
    static constexpr int indicePendientes = 1;
    static constexpr int indiceConfigurar = 2;

private:
    void _pintarKpis();

    QString _companyId;
    std::unique_ptr<CascosService> _cascos;
    std::unique_ptr<VentaService> _ventas;
    GuardiaCarga _guardia;
    std::optional<ResumenCascos> _resumen;

    QWidget *_filaKpis;
    QHBoxLayout *_kpis;
    PestanasFrescas *_subPestanas;
};

} // namespace tvx
