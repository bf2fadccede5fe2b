// Section 12, warranties: the tabs "Cascos" (core charges) and "RMA / Garantías" (warranty
// claims). The page opens on "Cascos"; each tab is built afresh whenever it is shown.
#pragma once

#include "core/widgets/pagina_pestanas.h"

#include <QString>

namespace tvx {

class CascosTab;
class RmaTab;

class GarantiasPage : public PaginaPestanas
{
    Q_OBJECT
public:
    GarantiasPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    // The claims tab while it is on screen, else null.
    RmaTab *rma() const;
    CascosTab *cascos() const;

    static constexpr int indiceCascos = 0;
    static constexpr int indiceRma = 1;

private:
    QString _companyId;
    QString _companyName; // shown nowhere
};

} // namespace tvx
