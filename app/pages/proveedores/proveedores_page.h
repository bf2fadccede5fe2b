// The company's suppliers: the whole list searched and paged on the client, 20 cards a page;
// create, edit, inspect and delete.
#pragma once

#include "core/models/proveedor.h"
#include "core/widgets/pagina_contactos.h"

#include <QString>

namespace tvx {

class ProveedoresPage : public PaginaContactos<Proveedor>
{
    Q_OBJECT
public:
    ProveedoresPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QList<Proveedor> &proveedores() const { return lista().items(); }

protected:
    DialogoGuardado *crearFormulario(const std::optional<Proveedor> &proveedor) override;
};

} // namespace tvx
