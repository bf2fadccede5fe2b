#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class BitacoraAuditoriaPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    explicit BitacoraAuditoriaPage(QString companyId, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Bitácora de auditoría"), parent),
          _companyId(std::move(companyId))
    {}

    const QString &companyId() const { return _companyId; }

private:
    QString _companyId;
};

} // namespace tvx
