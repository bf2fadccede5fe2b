// The company's suppliers: the whole list searched and paged on the client, 20 cards a page;
// create, edit, inspect and delete.
#pragma once

#include "core/models/proveedor.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/pagina_maestra.h"

#include <QString>

#include <optional>

class QDialog;
class QPushButton;

namespace tvx {

class InfoChip;

class ProveedoresPage : public PaginaMaestra
{
    Q_OBJECT
public:
    ProveedoresPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

    // The searched texts of one supplier: name, e-mail and phone.
    static QStringList camposBusqueda(const Proveedor &proveedor);

    const QList<Proveedor> &proveedores() const { return _lista.items(); }
    // The suppliers that match the search, in the server's order.
    QList<Proveedor> proveedoresFiltrados() const { return _lista.filtrados(); }
    QList<InfoChip *> chips() const { return _chips; }
    QPushButton *botonNuevo() const { return _nuevo; }

    // Without a supplier the dialog creates one; after a save the list reloads.
    QCoro::Task<> abrirFormularioProveedor(std::optional<Proveedor> proveedor = std::nullopt);
    QDialog *mostrarInfoProveedor(const Proveedor &proveedor);
    // Asks, deletes, reloads; the outcome shows in a message bar.
    QCoro::Task<> eliminarProveedor(Proveedor proveedor);

protected:
    QCoro::Task<> cargar() override;
    void redibujar() override;
    void alCambiarConsulta(const QString &consulta) override;
    void alCambiarPagina(bool siguiente) override;

private:
    QWidget *_crearTarjeta(int lugar);

    QString _companyId;
    QString _companyName;
    ListaBuscable<Proveedor> _lista;
    TarjetasEnlazadas<Proveedor> _tarjetas;
    QList<InfoChip *> _chips;
    QPushButton *_nuevo;
};

} // namespace tvx
