// The "Nueva cotización" card: price level, customer, the catalogue with its search and pager,
// and the cart. It draws the page's lists and asks the page to send the cart.
#pragma once

#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"
#include "core/models/producto.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/tarjetas_enlazadas.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractScrollArea;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class Debounceador;
class EmptyStateCard;
class FlujoLayout;
class IndicadorCircular;

struct LineaCotizacion
{
    Producto producto; // as it was when added: its price stays through reloads
    qint64 cantidad = 1;
};

// A level as its chip reads: "Mayoreo (-13%)" for 12.5 %, the bare name without a discount.
QString etiquetaNivel(const NivelPrecio &nivel);

// A product's price in a quote under the level (none: the list price): the list price less the
// level's percentage, to the centavo, as the server stores the quote's unit price.
double precioCotizado(const Producto &producto, const std::optional<NivelPrecio> &nivel);

class EditorCotizacion : public QFrame
{
    Q_OBJECT
public:
    // `desplazable`: the page's scroll view, which the pager scrolls back to the top.
    explicit EditorCotizacion(QAbstractScrollArea *desplazable, QWidget *padre = nullptr);
    ~EditorCotizacion() override;

    void establecerProductos(QList<Producto> productos);
    // With their search texts built elsewhere (off the GUI thread), lined up with them.
    void establecerProductos(QList<Producto> productos, QList<QString> textos);
    // The fields a product is searched by, for building its text elsewhere.
    const ListaBuscable<Producto>::Campos &camposBusqueda() const { return _catalogo.campos(); }
    void establecerClientes(QList<Cliente> clientes);
    // Chooses the first level (none when there is none), whatever was chosen before.
    void establecerNiveles(QList<NivelPrecio> niveles);
    void establecerCargando(bool productos, bool clientes, bool niveles);
    void establecerCreando(bool creando);

    void agregarAlCarrito(const Producto &producto);
    void cambiarCantidad(const QString &idProducto, qint64 cantidad);
    void quitarDelCarrito(const QString &idProducto);
    // After a create: drops the sent lines that nobody changed while it ran.
    void quitarEnviadas(const QList<LineaCotizacion> &enviadas);
    // The lines at the chosen level's prices: what the server will store for this cart.
    double subtotalLinea(const LineaCotizacion &linea) const;
    double total() const;

    const QList<LineaCotizacion> &carrito() const { return _carrito; }
    const std::optional<NivelPrecio> &nivelElegido() const { return _nivel; }
    const std::optional<Cliente> &clienteElegido() const { return _cliente; }
    const QList<Cliente> &clientes() const { return _clientes; }
    QList<Producto> productosFiltrados() const { return _catalogo.filtrados(); }
    int paginaCatalogo() const { return _catalogo.lote().pagina(); }

    QLineEdit *campoBusqueda() const { return _busqueda; }
    ControlPaginacion *paginacion() const { return _paginacion; }
    QPushButton *botonCrear() const { return _crear; }
    QList<QPushButton *> chipsNivel() const;
    QString textoTotal() const;
    // The chosen level's name beside "Carrito"; hidden without a level.
    QLabel *pildoraNivel() const { return _pildoraNivel; }
    // The rows of the cart and of the catalogue page, as drawn.
    QWidget *panelCarrito() const { return _panelCarrito; }
    QWidget *panelCatalogo() const { return _panelCatalogo; }

    // Applies the search now instead of after the pause.
    void buscarAhora();

    // Opens the customer chooser (nothing without loaded customers).
    QCoro::Task<> elegirCliente();

signals:
    // "Crear cotización" with the cart as it is.
    void crearPedido();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void _aplicarBusqueda();
    void _pintarNiveles();
    void _pintarCliente();
    void _pintarCatalogo();
    void _ajustarResultados();
    QWidget *_crearFilaProducto(int lugar);
    void _pintarCarrito();
    void _acomodar();

    QAbstractScrollArea *_desplazable;
    ListaBuscable<Producto> _catalogo;
    QList<Cliente> _clientes;
    QList<NivelPrecio> _niveles;
    std::optional<NivelPrecio> _nivel;
    std::optional<Cliente> _cliente;
    QList<LineaCotizacion> _carrito;
    bool _cargandoProductos = false;
    bool _cargandoClientes = false;
    bool _cargandoNiveles = false;
    bool _creando = false;

    QProgressBar *_progresoNiveles;
    QLabel *_sinNiveles;
    QWidget *_chipsNiveles;
    FlujoLayout *_flujoNiveles;
    QPushButton *_chipPublico;
    QPushButton *_botonCliente;
    IndicadorCircular *_cargandoCatalogo;
    QWidget *_paneles;
    QBoxLayout *_disposicion;
    QWidget *_panelCatalogo;
    QLabel *_visibles;
    QLineEdit *_busqueda;
    QScrollArea *_resultados;
    QVBoxLayout *_filasCatalogo;
    int _altoFila = 0;
    int _altoVacio = 0;
    TarjetasEnlazadas<Producto> _filasProducto;
    EmptyStateCard *_vacioCatalogo = nullptr;
    ControlPaginacion *_paginacion;
    Debounceador *_debounce;
    QWidget *_panelCarrito;
    QLabel *_total;
    QLabel *_pildoraNivel;
    QVBoxLayout *_filasCarrito;
    QPushButton *_crear;
};

} // namespace tvx
