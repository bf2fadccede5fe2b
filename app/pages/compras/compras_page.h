#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class ComprasPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    explicit ComprasPage(QString companyId, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Compras"), parent), _companyId(std::move(companyId))
    {}

    const QString &companyId() const { return _companyId; }

private:
    QString _companyId;
};

} // namespace tvx
