// The catalog: the active company's whole product list, searched, filtered, counted and paged on
// the client, 20 cards a page. Users who may edit it also delete products from their cards.
#pragma once

#include "core/models/producto.h"
#include "core/widgets/pagina_maestra_de.h"
#include "pages/productos/filtros_producto.h"

#include <QString>

class QDialog;
class QPushButton;

namespace tvx {

class InfoChip;
class PanelFiltrosProducto;

class ProductosPage : public PaginaMaestraDe<Producto>
{
    Q_OBJECT
public:
    static QString textoAyudaBusqueda();

    ProductosPage(QString companyId, QString companyName, bool puedeEditar,
                  QWidget *parent = nullptr);

    bool puedeEditar() const { return _puedeEditar; }

    const QList<Producto> &productos() const { return lista().items(); }
    // What a successful load does with its list: search texts, options, figures, cards.
    // With the search texts when they were built on a worker.
    void establecerProductos(QList<Producto> productos, QList<QString> textos = {});
    // The products that pass the search and the filter, in the server's order.
    QList<Producto> productosFiltrados() const;
    const FiltrosProducto &filtros() const { return _filtros; }
    void aplicarFiltros(const FiltrosProducto &filtros);

    PanelFiltrosProducto *panelFiltros() const { return _panel; }
    QWidget *resumen() const { return _resumen; }
    QList<InfoChip *> chipsEncabezado() const { return _chips; }
    QList<InfoChip *> chipsResumen() const { return _chipsResumen; }

    QDialog *mostrarInfoProducto(const Producto &producto);
    // Asks, deletes, reloads; the outcome shows in a message bar.
    QCoro::Task<> eliminarProducto(Producto producto);
    // The product editor, creating without a product; after a save the list reloads and the
    // outcome shows in green.
    QCoro::Task<> abrirFormularioProducto(std::optional<Producto> producto = std::nullopt);
    // Fetches the SAT catalogues, asks, then sends the product's invoicing keys and reloads.
    QCoro::Task<> abrirConfiguracionFiscal(Producto producto);
    // "Nuevo producto"; none without edit rights.
    QPushButton *botonNuevo() const { return _nuevo; }
    QPushButton *botonImportar() const { return _importar; }
    // After products changed the list reloads and goes back to its first page.
    QCoro::Task<> abrirImportacionProductos();

protected:
    void aplicarLista(QList<Producto> productos, QList<QString> textos) override;
    void redibujar() override;
    QWidget *crearTarjeta(int lugar) override;
    void enlazarTarjeta(QWidget *tarjeta, const Producto &producto) override;

private:
    void _actualizarCifras();

    QPushButton *_importar = nullptr;
    bool _puedeEditar = false;
    FiltrosProducto _filtros;
    FiltrosRecordados _recordados;
    PanelFiltrosProducto *_panel;
    QList<InfoChip *> _chips;
    QWidget *_resumen;
    QList<InfoChip *> _chipsResumen;
    QPushButton *_nuevo = nullptr;
};

} // namespace tvx
