// The company's customers: the whole list searched and paged on the client, 20 cards a page;
// create and edit with price level and privacy-notice consent, tax data, detail and delete.
#pragma once

#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"
#include "core/widgets/pagina_contactos.h"

#include <QString>

class QPushButton;

namespace tvx {

class ClientesPage : public PaginaContactos<Cliente>
{
    Q_OBJECT
public:
    ClientesPage(QString companyId, QString companyName, QWidget *parent = nullptr);

    // The searched texts of one customer: name, e-mail, phone and RFC.
    static QStringList camposBusqueda(const Cliente &cliente);

    const QList<Cliente> &clientes() const { return lista().items(); }
    const QList<NivelPrecio> &niveles() const { return _niveles; }
    // Whether the price levels have been read (they are read once, when the page opens).
    bool nivelesCargados() const { return _nivelesCargados; }
    QPushButton *botonImportar() const { return _importar; }
    // After customers changed the list reloads and goes back to its first page.
    QCoro::Task<> abrirImportacionClientes();

    // After a save the list reloads.
    QCoro::Task<> abrirDatosFiscales(Cliente cliente);

signals:
    void nivelesTerminados();

protected:
    QCoro::Task<> cargar() override;
    DialogoGuardado *crearFormulario(const std::optional<Cliente> &cliente) override;
    QList<CampoInfo> filasExtra(const Cliente &cliente) const override;
    QWidget *crearTarjeta(int lugar) override;
    void enlazarTarjeta(QWidget *tarjeta, const Cliente &cliente) override;

private:
    QCoro::Task<> _cargarNiveles();
    QString _textoNivel(const std::optional<QString> &idNivel) const;

    QList<NivelPrecio> _niveles;
    bool _nivelesCargados = false;
    bool _nivelesPedidos = false;
    QPushButton *_importar;
};

} // namespace tvx
