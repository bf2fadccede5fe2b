// "Buscar productos": the whole catalog with its stock, searched as the catalog page searches it
// (the same search texts and pause in typing) and narrowed by the same product filter.
#pragma once

#include "core/models/producto.h"
#include "core/widgets/lista_buscable.h"
#include "pages/inventario/pestana_inventario.h"
#include "pages/productos/filtros_producto.h"

#include <QRgb>

#include <qcoro/qcorotask.h>

class QDialog;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tvx {

class Debounceador;
class PanelFiltrosProducto;

class BuscarProductosTab : public PestanaInventario
{
    Q_OBJECT
public:
    static QString textoAyuda();
    // The stock line's colour: 0 red, 1 to 5 amber, anything else (negative too) green.
    static QRgb colorStock(qint64 stock);

    explicit BuscarProductosTab(QString companyId, QWidget *padre = nullptr);

    const QList<Producto> &productos() const { return _lista.items(); }
    // What a successful load does with its list: search texts, filter options, cards.
    // With the search texts when they were built on a worker.
    void establecerProductos(QList<Producto> productos, QList<QString> textos = {});
    // The products that pass the search text and the filter, in the catalog's order.
    QList<Producto> productosFiltrados() const;
    const FiltrosProducto &filtros() const { return _filtros; }
    void aplicarFiltros(const FiltrosProducto &filtros);

    QLineEdit *campoBusqueda() const { return _busqueda; }
    // Applies the search text now, without the pause in typing.
    void buscarAhora();
    PanelFiltrosProducto *panelFiltros() const { return _panel; }
    QPushButton *botonReintentar() const { return _reintentar; }
    // "<n> de <total> producto(s)".
    QLabel *textoConteo() const { return _conteo; }

    QCoro::Task<> cargar();
    QDialog *mostrarInfo(const Producto &producto);

protected:
    void pintar() override;

private:
    QWidget *_crearTarjeta(int lugar);

    QString _companyId;
    ListaBuscable<Producto> _lista;
    TarjetasEnlazadas<Producto> _enlazadas;
    FiltrosProducto _filtros;
    FiltrosRecordados _recordados;
    std::optional<QString> _error;
    Debounceador *_debounce;

    QLineEdit *_busqueda;
    PanelFiltrosProducto *_panel;
    QProgressBar *_progreso;
    QWidget *_filaError;
    QLabel *_textoError;
    QPushButton *_reintentar;
    QLabel *_conteo;
};

} // namespace tvx
