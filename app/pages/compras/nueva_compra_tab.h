// "Nueva compra": the catalogue (searched at every keystroke, lowest stock first, 20 to a page)
// beside the purchase form, or above it in a narrow window. The page sends the purchase; the tab
// holds what was typed and runs the form's checks.
#pragma once

#include "core/models/proveedor.h"
#include "pages/compras/catalogo_compras.h"
#include "core/widgets/tarjetas_enlazadas.h"
#include "pages/compras/compra_line.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class CampoDropdownBase;
class CampoTexto;
class ControlPaginacion;
class ListaPaginada;
class TarjetaProductoCompra;
template <typename T> class CampoDropdown;

class NuevaCompraTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int anchoLado = 800;

    explicit NuevaCompraTab(QWidget *padre = nullptr);

    // A new load: the list goes back to its first page only when the search changes; the chosen
    // supplier is chosen again by id when it is still there.
    void establecerDatos(CatalogoCompras catalogo, QList<Proveedor> proveedores);

    void agregarProducto(const Producto &producto);

    // The form's checks (fields and quantities), each shown under its field.
    bool validar();
    std::optional<QString> idProveedor() const { return _idProveedor; }
    std::optional<QString> referencia() const;
    bool generarCxp() const;
    qint64 diasCredito() const { return _diasCredito; }
    const QList<CompraLine> &lineas() const { return _lineas; }

    void establecerRegistrando(bool registrando);
    // After a registered purchase: no lines, no reference, no payable. The supplier, the days
    // and the search stay.
    void limpiarTrasRegistro();

    QLineEdit *busqueda() const { return _busqueda; }
    // The product cards on screen, in order.
    QList<TarjetaProductoCompra *> tarjetas() const;
    ControlPaginacion *paginacion() const;
    CampoDropdown<QString> *proveedor() const { return _proveedor; }
    CampoTexto *campoReferencia() const { return _referencia; }
    QCheckBox *casillaCxp() const { return _cxp; }
    CampoTexto *campoDias() const { return _dias; }
    QPushButton *botonRegistrar() const { return _registrar; }
    QLabel *total() const { return _total; }
    // One card per line, in order.
    QList<QWidget *> tarjetasLinea() const;
    bool ladoALado() const { return _ladoALado; }

signals:
    void registrarPedido();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void _pintarLista();
    void _pintarLineas();
    void _actualizarTotales();
    void _armarProveedores();
    void _acomodar();
    QWidget *_tarjetaLinea(qsizetype indice);

    CatalogoCompras _catalogo;
    QList<Proveedor> _proveedores;
    QList<CompraLine> _lineas;
    std::optional<QString> _idProveedor;
    QString _consulta;
    qint64 _diasCredito = 30;
    bool _ladoALado = true;
    bool _acomodado = false;
    bool _registrando = false;

    QBoxLayout *_reparto;
    QWidget *_panelLista;
    QLineEdit *_busqueda;
    ListaPaginada *_listaProductos;
    TarjetasEnlazadas<Producto> _tarjetas;

    QScrollArea *_panelFormulario;
    QVBoxLayout *_formulario;
    CampoDropdown<QString> *_proveedor = nullptr;
    CampoTexto *_referencia;
    QCheckBox *_cxp;
    CampoTexto *_dias;
    QVBoxLayout *_zonaLineas;
    QLabel *_sinLineas;
    QWidget *_pie;
    QLabel *_total;
    QPushButton *_registrar;
    QList<QLabel *> _subtotales;
};

} // namespace tvx
