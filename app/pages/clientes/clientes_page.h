#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class ClientesPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    ClientesPage(QString companyId, QString companyName, QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Clientes"), parent), _companyId(std::move(companyId)),
          _companyName(std::move(companyName))
    {}

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

private:
    QString _companyId;
    QString _companyName;
};

} // namespace tvx
