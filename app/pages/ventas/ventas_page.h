// The sales counter: loads the company's products, customers and price levels (falling back to
// the catalog cache offline), finds products by typing or scanning, and holds the cart with its
// customer, price level and discount until "Finalizar venta".
#pragma once

#include "core/models/cliente.h"
#include "core/models/nivel_precio.h"
#include "core/models/producto.h"
#include "core/offline/carga_catalogo.h"
#include "core/offline/carga_con_cache.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/pagina_seccion.h"
#include "pages/ventas/carrito.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QBoxLayout;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tvx {

class InfoChip;
class ProductCard;
class CartItemCard;
class CobroVenta;
class PanelCarrito;
class SelectorProductos;

class VentasPage : public PaginaSeccion
{
    Q_OBJECT
public:
    // At this width and more the products and the cart stand side by side.
    static constexpr int anchoAmplio = 900;
    // Under a narrow page: the cart lines' box, about a line and a half.
    static constexpr int altoLineasAngosto = 150;
    // Units of one cart line.
    static constexpr qint64 cantidadMaxima = Carrito::cantidadMaxima;

    VentasPage(QString companyId, QString companyName, QWidget *padre = nullptr);
    ~VentasPage() override;

    const QString &companyId() const { return _companyId; }
    const QString &companyName() const { return _companyName; }
    // The completion of the sale: payment, sending, offline hand-off, tickets, e-mail.
    CobroVenta *cobro() const { return _cobro; }

    // ---- state, as the sale completion reads it ----------------------------------------------
    const QList<Producto> &productos() const;
    // How many products are shown; productos() makes a catalog arriving again a copy of its own.
    qsizetype cantidadProductos() const;
    const QList<Cliente> &clientes() const { return _clientes; }
    const QList<NivelPrecio> &niveles() const { return _niveles; }
    const Carrito &carrito() const { return _carrito; }
    const std::optional<Cliente> &clienteElegido() const { return _carrito.cliente(); }
    const std::optional<NivelPrecio> &nivelElegido() const { return _carrito.nivel(); }
    const std::optional<QString> &nombreCajero() const { return _nombreCajero; }
    // The cart's figures (see Carrito).
    double descuentoTotal() const { return _carrito.descuento(); }
    bool descuentoLegible() const { return _carrito.descuentoLegible(); }
    double subtotal() const { return _carrito.subtotal(); }
    double total() const { return _carrito.total(); }
    qint64 unidadesEnCarrito() const { return _carrito.unidades(); }
    bool cargandoProductos() const { return _cargandoProductos; }
    bool cargandoClientes() const { return _cargandoClientes; }
    // Any of the three loads still running.
    bool cargasEnCurso() const { return _cargasEnCurso > 0; }
    bool mostrandoDatosGuardados() const { return _mostrandoCache; }
    const std::optional<QString> &mensajeError() const { return _mensajeError; }
    bool amplio() const { return _amplio; }

    // The products that match the search field's current text, in the loaded order.
    QList<Producto> productosFiltrados() const;

    // ---- what the sale completion changes
    // -------------------------------------------------------- Replaces the product list; with
    // `recalcularTextos` the search texts are built again (a reload from the server), without it
    // they stay (an offline stock change: same products).
    void establecerProductos(QList<Producto> productos, bool recalcularTextos = true);
    // A load's products with the search texts it built for them.
    void establecerProductos(CargaConCache<Producto> carga);
    // Empties the cart and sets the discount back to "0"; customer and level stay.
    void vaciarCarrito();
    // Puts a whole cart back on screen, its discount as it was typed.
    void restaurarCarrito(Carrito carrito);
    void establecerProcesando(bool procesando);
    bool procesando() const { return _procesando; }
    // A refusal or failure of the sale: it floats over the page, above the total and the button,
    // and mensajeError() keeps it until the next one or a new load.
    void establecerMensajeError(std::optional<QString> mensaje);
    // The green card of the last sale; `conEnvioPorCorreo` adds "Enviar por correo".
    void establecerMensajeVenta(std::optional<QString> mensaje, bool conEnvioPorCorreo = false);
    const std::optional<QString> &mensajeVenta() const { return _mensajeVenta; }
    void establecerEnviandoCorreo(bool enviando);

    // The three loads of the page, each served by the cache when offline.
    // Products come in lots to `alLote` while the answer arrives (see cargarCatalogo, which
    // `interesado` keeps wanted).
    static QCoro::Task<CargaConCache<Producto>>
    cargarProductosConCache(QString companyId, QObject *interesado, DestinoLotes alLote = {});
    static QCoro::Task<CargaConCache<Cliente>> cargarClientesConCache(QString companyId);
    static QCoro::Task<CargaConCache<NivelPrecio>> cargarNivelesConCache(QString companyId);

    // ---- controls, for tests and tools ---------------------------------------------------------
    QLineEdit *campoBusqueda() const;
    // Puts the cursor in the search field, where a scanner types.
    void enfocarBusqueda();
    // The person has moved the page themselves: it is no longer brought to the products.
    bool desplazadaPorLaPersona() const { return _desplazadaPorLaPersona; }
    QLineEdit *campoDescuento() const { return _descuento; }
    QPushButton *botonFinalizar() const;
    QPushButton *botonElegirCliente() const { return _elegirCliente; }
    QPushButton *botonEnviarCorreo() const { return _enviarCorreo; }
    QList<ProductCard *> tarjetasProductos() const;
    QList<CartItemCard *> tarjetasCarrito() const;
    // What the search debouncer runs: back to the first page and redraw with the current text.
    void buscarAhora();

    // ---- cart operations -----------------------------------------------------------------------
    // One more unit of the product (a new line of 1 when absent), then the scanner beep.
    void agregarAlCarrito(const Producto &producto);
    // Quantities below 1 are ignored.
    void cambiarCantidad(const QString &idProducto, qint64 cantidad);
    void quitarDelCarrito(const QString &idProducto);
    void establecerPrecioManual(const QString &idProducto, std::optional<double> precio);
    // Nothing clears the customer's level: "Público general" leaves the level as it is.
    void elegirCliente(std::optional<Cliente> cliente);
    void elegirNivel(std::optional<NivelPrecio> nivel);

    // The dialogs of a line and the customer chooser; each applies its result only while the
    // page still exists.
    QCoro::Task<> editarCantidadLinea(QString idProducto);
    QCoro::Task<> editarPrecioLinea(QString idProducto);
    QCoro::Task<> abrirSelectorCliente();

signals:
    // "Finalizar venta" was pressed (see _finalizarVenta).
    void finalizarVentaSolicitada();

protected:
    // The completion of the sale, started by "Finalizar venta" while no sale is being processed.
    // Carried out by cobro(), handed the sale as one `VentaACobrar`; it tells the outcome through
    // the setters.
    virtual QCoro::Task<> _finalizarVenta();
    virtual QCoro::Task<> _enviarReciboPorCorreo();

    // The frame's load ("Recargar", the first show): the products alone.
    QCoro::Task<> cargar() override;

    void showEvent(QShowEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // Loads: each ends without passing a failure on; of overlapping loads of one list, the
    // newest wins.
    QCoro::Task<> _cargarProductos();
    QCoro::Task<> _cargarClientes();
    QCoro::Task<> _cargarNiveles();
    QCoro::Task<> _cargarSesion();
    void _recargarTodo();

    // The cursor in the search field; with `traerALaVista`, under a narrow page, the page also
    // scrolls to the products.
    void _enfocarBusqueda(bool traerALaVista);
    // The products are loading and none is shown yet: the search field is hidden.
    bool _esperandoLista() const;
    // Keys typed or scanned while the list is not there yet are kept (true) and given to the
    // search field, in order, once it shows; an Enter (a scan) waits for the whole list.
    bool _guardarTecla(const QKeyEvent &evento);
    void _aplicarTeclasPendientes();
    void _traerZonaDeTrabajo();
    // Side by side, the products and the cart fill the height the window leaves them (see
    // _ajustarZonaDeTrabajo); after any change of size, on the next turn.
    void _programarAjuste();
    void _ajustarZonaDeTrabajo();
    // What the products and the cart need side by side: a row of cards, three lines.
    int _altoMinimoTrabajo() const;
    void _mantenerEnZonaDeTrabajo();
    // Where the working area starts: the first notice above the products (when the view holds
    // both), or the products.
    QWidget *_inicioZonaDeTrabajo() const;

    void _construir();
    QWidget *_construirSeccionInfo();
    void _aplicarAncho();

    // Redraws: the whole page, or the parts that one change touches.
    void _redibujar();
    // "Cargando catálogo… N" with what has come so far.
    void _mostrarRecibidos();
    void _redibujarAvisos();
    void _redibujarInfo();
    void _redibujarNiveles();
    void _redibujarCarrito();
    void _redibujarTotales();

    QString _companyId;
    QString _companyName;
    CobroVenta *_cobro = nullptr;

    // State.
    QList<Cliente> _clientes;
    QList<NivelPrecio> _niveles;
    Carrito _carrito;
    std::optional<QString> _nombreCajero;
    std::optional<QString> _idUsuario;
    bool _cargandoProductos = false;
    // Products of the load in course already shown (the rest still arriving).
    qsizetype _productosRecibidos = 0;
    // The list on screen is exactly the lots of the load in course.
    bool _listaDeCarga = false;
    bool _cargandoClientes = false;
    int _cargasEnCurso = 0;
    struct TeclaPendiente
    {
        int tecla = 0;
        Qt::KeyboardModifiers modificadores;
        QString texto;
    };
    QList<TeclaPendiente> _teclasPendientes;
    bool _reproduciendoTeclas = false;
    GuardiaCarga _guardiaClientes;
    GuardiaCarga _guardiaNiveles;
    std::optional<QString> _mensajeError;
    bool _errorDeCarga = false; // the red card offers "Reintentar"
    bool _mostrandoCache = false;
    bool _procesando = false;
    std::optional<QString> _mensajeVenta;
    bool _conEnvioPorCorreo = false;
    bool _enviandoCorreo = false;
    bool _iniciada = false;
    bool _amplio = true;
    bool _desplazadaPorLaPersona = false;
    // Side by side: the working area fits under the header and the customer card.
    bool _trabajoBajoEncabezado = true;
    // The page went to the working area by itself (and keeps to it).
    bool _enZonaDeTrabajo = false;
    bool _ajustePendiente = false;
    quint64 _versionNiveles = 1;
    quint64 _versionNivelesEnChips = 0; // the list the level chips were built from

    // Controls.
    InfoChip *_chipProductos = nullptr;
    InfoChip *_chipUnidades = nullptr;
    InfoChip *_chipTotal = nullptr;
    QBoxLayout *_filaBloques = nullptr;
    QWidget *_bloqueCliente = nullptr;
    QPushButton *_chipPublicoGeneral = nullptr;
    QPushButton *_elegirCliente = nullptr;
    QLabel *_clienteSeleccionado = nullptr;
    QWidget *_bloqueNivel = nullptr;
    QWidget *_chipsNivel = nullptr;
    QLineEdit *_descuento = nullptr;
    QLabel *_errorDescuento = nullptr;
    QFrame *_avisoCache = nullptr;
    QFrame *_tarjetaVenta = nullptr;
    QLabel *_textoVenta = nullptr;
    QPushButton *_enviarCorreo = nullptr;
    QWidget *_enviandoIndicador = nullptr;
    QFrame *_tarjetaError = nullptr;
    QLabel *_textoError = nullptr;
    QPushButton *_reintentar = nullptr;
    QFrame *_tarjetaCargando = nullptr;
    QWidget *_cuerpo = nullptr;
    QBoxLayout *_filaCuerpo = nullptr;
    QWidget *_seccionProductos = nullptr;
    QWidget *_seccionCarrito = nullptr;
    SelectorProductos *_selector = nullptr;
    PanelCarrito *_panel = nullptr;
    // The cart's totals and "Finalizar venta", under the scrolling page.
    QFrame *_pieCarrito = nullptr;
    QBoxLayout *_filaPie = nullptr;
};

} // namespace tvx
