// Section 16, electronic invoicing (CFDI 4.0): the tabs "Configuración fiscal", "Generar
// factura" and "Historial". The server stamps through the company's PAC; the page keeps the
// issuer's settings, asks for an invoice of a sale and follows the invoices up. A tab starts
// afresh each time it is shown.
#pragma once

#include "core/widgets/pagina_pestanas.h"

#include <QString>

#include <memory>

namespace tvx {

class ConfiguracionFiscalTab;
class FacturacionService;
class GenerarFacturaTab;
class HistorialFacturasTab;

class FacturacionPage : public PaginaPestanas
{
    Q_OBJECT
public:
    explicit FacturacionPage(QString companyId, QWidget *parent = nullptr);
    ~FacturacionPage() override;

    const QString &companyId() const { return _companyId; }
    // The tab on screen, or null when another one is shown.
    ConfiguracionFiscalTab *configuracion() const;
    GenerarFacturaTab *generar() const;
    HistorialFacturasTab *historial() const;
    // As F5: loads the list on screen again.
    void recargar();

private:
    QString _companyId;
    // One for the page's life, handed to every tab.
    std::unique_ptr<FacturacionService> _servicio;
};

} // namespace tvx
