// The company's customers: the whole list searched and paged on the client, 20 cards a page;
// create and edit with price level and privacy-notice consent, tax data, detail and delete.
#pragma once

#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/pagina_maestra.h"

#include <QString>

#include <optional>

class QDialog;
class QPushButton;

namespace tvx {

class InfoChip;

class ClientesPage : public PaginaMaestra
{
    Q_OBJECT
public:
    ClientesPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }

    // The searched texts of one customer: name, e-mail, phone and RFC.
    static QStringList camposBusqueda(const Cliente &cliente);

    const QList<Cliente> &clientes() const { return _lista.items(); }
    QList<Cliente> clientesFiltrados() const { return _lista.filtrados(); }
    const QList<NivelPrecio> &niveles() const { return _niveles; }
    // Whether the price levels have been read (they are read once, when the page opens).
    bool nivelesCargados() const { return _nivelesCargados; }
    QList<InfoChip *> chips() const { return _chips; }
    QPushButton *botonNuevo() const { return _nuevo; }
    QPushButton *botonImportar() const { return _importar; }
    // After customers changed the list reloads and goes back to its first page.
    QCoro::Task<> abrirImportacionClientes();

    // Without a customer the dialog creates one; after a save the list reloads.
    QCoro::Task<> abrirFormularioCliente(std::optional<Cliente> cliente = std::nullopt);
    QCoro::Task<> abrirDatosFiscales(Cliente cliente);
    QDialog *mostrarInfoCliente(const Cliente &cliente);
    // Asks, deletes, reloads; the outcome shows in a message bar.
    QCoro::Task<> eliminarCliente(Cliente cliente);

signals:
    void nivelesTerminados();

protected:
    QCoro::Task<> cargar() override;
    void redibujar() override;
    void alCambiarConsulta(const QString &consulta) override;
    void alCambiarPagina(bool siguiente) override;

private:
    QCoro::Task<> _cargarNiveles();
    QWidget *_crearTarjeta(int lugar);
    void _enlazarTarjeta(QWidget *tarjeta, const Cliente &cliente);
    QString _textoNivel(const std::optional<QString> &idNivel) const;

    QString _companyId;
    QString _companyName;
    ListaBuscable<Cliente> _lista;
    TarjetasEnlazadas<Cliente> _tarjetas;
    QList<NivelPrecio> _niveles;
    bool _nivelesCargados = false;
    bool _nivelesPedidos = false;
    QList<InfoChip *> _chips;
    QPushButton *_nuevo;
    QPushButton *_importar;
};

} // namespace tvx
