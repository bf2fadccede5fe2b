// The collapsible "Filtros avanzados" card under a product search box. Its choices apply nothing
// until "Filtrar" (or "Limpiar filtros") hands the page a new filter.
#pragma once

#include "core/models/producto.h"
#include "pages/productos/filtros_producto.h"

#include <QList>
#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx {

class TarjetaDesplegable;

class PanelFiltrosProducto : public QWidget
{
    Q_OBJECT
public:
    PanelFiltrosProducto(QList<Producto> productos, FiltrosProducto filtros,
                         std::function<void(const FiltrosProducto &)> onAplicar,
                         QWidget *padre = nullptr);

    // A new list (e.g. after a reload): the options follow it, the selections stay.
    void establecerProductos(QList<Producto> productos);
    // The filter the page applies now: only the count in the header follows it.
    void establecerFiltros(const FiltrosProducto &filtros);

    bool expandido() const;
    void establecerExpandido(bool expandido);
    TarjetaDesplegable *tarjeta() const { return _tarjeta; }
    // The count pill in the header (hidden while no criterion is in force).
    QLabel *pildoraActivos() const { return _pildora; }

    // The body's controls; asking builds the body if no expansion has yet.
    QComboBox *comboMarca() const { return _delCuerpo(_marca); }
    QComboBox *comboCategoria() const { return _delCuerpo(_categoria); }
    QComboBox *comboStock() const { return _delCuerpo(_stock); }
    QComboBox *comboMarcaVehiculo() const { return _delCuerpo(_marcaVehiculo); }
    QComboBox *comboModeloVehiculo() const { return _delCuerpo(_modeloVehiculo); }
    QComboBox *comboAnioVehiculo() const { return _delCuerpo(_anioVehiculo); }
    QLineEdit *campoPrecioMin() const { return _delCuerpo(_precioMin); }
    QLineEdit *campoPrecioMax() const { return _delCuerpo(_precioMax); }
    QPushButton *botonFiltrar() const { return _delCuerpo(_filtrar); }
    QPushButton *botonLimpiar() const { return _delCuerpo(_limpiar); }

private:
    void _armarCuerpo() const;
    // `control` read once the body is built.
    template <typename W> W *_delCuerpo(W *const &control) const
    {
        _armarCuerpo();
        return control;
    }
    void _armar();
    void _alExpandir(bool expandido);
    void _llenarOpcionesFijas();
    // Refill from the chosen make (and model), keeping `elegido` chosen.
    void _llenarModelos(const std::optional<QString> &elegido);
    void _llenarAnios(const QVariant &elegido);
    FiltrosProducto _seleccion() const;
    void _aplicar();
    void _limpiarTodo();

    QList<Producto> _productos;
    FiltrosProducto _filtros;
    std::function<void(const FiltrosProducto &)> _onAplicar;
    bool _inicializado = false;     // selections taken from the filter on the first expansion
    bool _opcionesVigentes = false; // the fixed option lists follow _productos
    bool _llenando = false;         // refilling a combo is not a choice

    TarjetaDesplegable *_tarjeta;
    QLabel *_pildora;
    QComboBox *_marca = nullptr;
    QComboBox *_categoria = nullptr;
    QComboBox *_stock = nullptr;
    QComboBox *_marcaVehiculo = nullptr;
    QComboBox *_modeloVehiculo = nullptr;
    QComboBox *_anioVehiculo = nullptr;
    QLineEdit *_precioMin = nullptr;
    QLineEdit *_precioMax = nullptr;
    QPushButton *_filtrar = nullptr;
    QPushButton *_limpiar = nullptr;
};

} // namespace tvx
