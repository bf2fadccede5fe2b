#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class ReportesPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    ReportesPage(QString companyId, QString companyName, QString zonaHoraria,
                 QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Reportes"), parent), _companyId(std::move(companyId)),
          _companyName(std::move(companyName)), _zonaHoraria(std::move(zonaHoraria))
    {}

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    const QString &zonaHoraria() const { return _zonaHoraria; }

private:
    QString _companyId;
    QString _companyName;
    QString _zonaHoraria;
};

} // namespace tvx
