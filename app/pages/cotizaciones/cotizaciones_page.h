#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class CotizacionesPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    CotizacionesPage(QString companyId, QString companyName, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Cotizaciones"), parent),
          _companyId(std::move(companyId)), _companyName(std::move(companyName))
    {}

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

private:
    QString _companyId;
    QString _companyName;
};

} // namespace tvx
