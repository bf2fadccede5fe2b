#pragma once

#include "core/widgets/pagina_no_disponible.h"
#include <utility>

namespace tvx {

// Not in this version yet: says so plainly and keeps what the shell hands it.
class ProductosPage : public PaginaNoDisponible
{
    Q_OBJECT
public:
    ProductosPage(QString companyId, QString companyName, bool puedeEditar,
                  QWidget *parent = nullptr)
        : PaginaNoDisponible(QStringLiteral("Catálogo"), parent), _companyId(std::move(companyId)),
          _companyName(std::move(companyName)), _puedeEditar(puedeEditar)
    {}

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    bool puedeEditar() const { return _puedeEditar; }

private:
    QString _companyId;
    QString _companyName;
    bool _puedeEditar = false;
};

} // namespace tvx
