// "Nuevo registro": the reception of a part brought back under warranty. Staff find the product
// in the loaded catalog, may name the customer and one of their recent sales, the quantity, the
// supplier, the reason and notes, and register the claim.
#pragma once

#include "core/models/cliente.h"
#include "core/models/producto.h"
#include "core/models/proveedor.h"
#include "core/models/venta_lookup.h"
#include "core/widgets/guardia_carga.h"
#include "core/widgets/guardia_reenvio.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace tvx {

class CampoTexto;
class GarantiasService;
struct RMA;
class IndicadorCircular;
class VentaService;
template <typename T> class CampoDropdown;

class NuevoRmaView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maximoCoincidencias = 8;

    // The services belong to the tab. `alRegistrar` runs after a claim was registered;
    // `superficie` holds the red message bars.
    NuevoRmaView(QString companyId, GarantiasService *garantias, VentaService *ventas,
                 QList<Cliente> clientes, QList<Producto> productos, QList<Proveedor> proveedores,
                 std::function<void()> alRegistrar, QWidget *superficie,
                 QWidget *padre = nullptr);

    // The first `maximo` products, in their order, whose six search fields match `consulta`;
    // `textos` holds each product's prepared search text. Nothing for a blank query.
    static QList<int> buscarCoincidencias(const QStringList &textos, const QString &consulta,
                                          int maximo = maximoCoincidencias);
    static QString textoBusqueda(const Producto &producto);

    QLineEdit *busqueda() const { return _busqueda; }
    QListWidget *listaCoincidencias() const { return _coincidencias; }
    // The products listed under the search, in order.
    QList<Producto> coincidencias() const;
    // As a click on the row.
    void elegirCoincidencia(int fila);
    const std::optional<Producto> &productoElegido() const { return _producto; }
    QAction *marcaElegido() const { return _marca; }

    CampoDropdown<QString> *campoCliente() const { return _cliente; }
    // As a choice in "Cliente" (an empty id is "Sin cliente").
    void elegirCliente(const QString &idCliente);
    CampoTexto *campoCantidad() const { return _cantidad; }
    // Null while no customer is chosen.
    CampoDropdown<QString> *campoVenta() const { return _venta; }
    const QList<VentaLookup> &ventas() const { return _ventas; }
    bool buscandoVentas() const { return _guardiaVentas.cargando(); }
    CampoDropdown<QString> *campoProveedor() const { return _proveedor; }
    CampoTexto *campoMotivo() const { return _motivo; }
    CampoTexto *campoNotas() const { return _notas; }
    QPushButton *botonRegistrar() const { return _registrar; }
    bool guardando() const { return _guardando; }
    GuardiaReenvio *guardia() const { return _guardiaReenvio; }
    // How a claim that got no answer is looked for: `recargar` reloads the claims, `lista` is
    // what it loaded.
    void establecerRevision(GuardiaReenvio::Recargar recargar,
                            std::function<const QList<RMA> &()> lista);

    // As "Registrar recepción".
    QCoro::Task<> registrar();

    // "F-12 · $1,234.50 · 01/05/24 10:30" ("—" for an unknown date).
    static QString textoVenta(const VentaLookup &venta);

private:
    void _pintarCoincidencias();
    void _pintarVenta();
    QCoro::Task<> _buscarVentas(QString idCliente);
    void _marcarGuardando(bool guardando);
    void _vaciar();

    QString _companyId;
    GarantiasService *_garantias;
    VentaService *_ventasService;
    QList<Cliente> _clientes;
    QList<Producto> _productos;
    QStringList _textos;
    QList<Proveedor> _proveedores;
    std::function<void()> _alRegistrar;
    QPointer<QWidget> _superficie;

    std::optional<Producto> _producto;
    QList<int> _filas;
    // The query `_filas` answers, while it is not blank, and where its scan stopped.
    std::optional<QString> _consultaEscaneada;
    qsizetype _escaneadoHasta = 0;
    std::optional<QString> _idCliente;
    std::optional<QString> _idVenta;
    QList<VentaLookup> _ventas;
    GuardiaCarga _guardiaVentas;
    bool _guardando = false;
    GuardiaReenvio *_guardiaReenvio;

    QLineEdit *_busqueda;
    QAction *_marca;
    QListWidget *_coincidencias;
    CampoDropdown<QString> *_cliente;
    CampoTexto *_cantidad;
    QVBoxLayout *_zonaVenta;
    CampoDropdown<QString> *_venta = nullptr;
    CampoDropdown<QString> *_proveedor;
    CampoTexto *_motivo;
    CampoTexto *_notas;
    QPushButton *_registrar;
    IndicadorCircular *_progreso;
};

} // namespace tvx
