// Section 14, reports: the tabs "Corte de caja", "Utilidad" and "Ventas por revisar", each built
// afresh when shown. Every date and time uses the company's zone handed in.
#pragma once

#include "core/widgets/pagina_pestanas.h"

#include <QString>

namespace tvx {

class CorteCajaTab;
class UtilidadTab;
class VentasPorRevisarTab;

class ReportesPage : public PaginaPestanas
{
    Q_OBJECT
public:
    ReportesPage(QString companyId, QString companyName, QString zonaHoraria,
                 QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    const QString &zonaHoraria() const { return _zonaHoraria; }

    // The tab on screen, or null when another one is shown.
    CorteCajaTab *corteCaja() const;
    UtilidadTab *utilidad() const;
    VentasPorRevisarTab *ventasPorRevisar() const;
    // As F5: reloads the tab on screen.
    void recargar();

private:
    QString _companyId;
    QString _companyName;
    QString _zonaHoraria;
};

} // namespace tvx
