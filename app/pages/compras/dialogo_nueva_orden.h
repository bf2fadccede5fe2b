// "Nueva orden de compra": a supplier of the page's list, an optional reference and the lines,
// found by searching the page's catalogue (at most 8 results, lowest stock first).
#pragma once

#include "core/models/proveedor.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/tarjetas_enlazadas.h"
#include "pages/compras/catalogo_compras.h"
#include "pages/compras/compra_line.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class CampoTexto;
class ComprasService;
class TarjetaProductoCompra;
template <typename T> class CampoDropdown;

class DialogoNuevaOrden : public DialogoGuardado
{
    Q_OBJECT
public:
    static constexpr int maximoResultados = 8;

    DialogoNuevaOrden(QString companyId, ComprasService *servicio, CatalogoCompras catalogo,
                      QList<Proveedor> proveedores, QWidget *padre = nullptr);

    void agregar(const Producto &producto);
    // Runs the checks, then sends.
    void crear();

    const QList<CompraLine> &lineas() const { return _lineas; }
    CampoDropdown<QString> *proveedor() const { return _proveedor; }
    CampoTexto *campoReferencia() const { return _referencia; }
    QLineEdit *busqueda() const { return _busqueda; }
    // The result rows on screen, in order.
    QList<TarjetaProductoCompra *> resultados() const;
    QList<QWidget *> tarjetasLinea() const;
    QLabel *total() const { return _total; }

private:
    void _pintarResultados();
    void _pintarLineas();
    void _actualizarTotal();
    QWidget *_tarjetaLinea(qsizetype indice);

    QString _companyId;
    ComprasService *_servicio;
    CatalogoCompras _catalogo;
    QList<CompraLine> _lineas;
    std::optional<QString> _idProveedor;

    CampoDropdown<QString> *_proveedor;
    CampoTexto *_referencia;
    QLineEdit *_busqueda;
    QScrollArea *_zonaResultados;
    QVBoxLayout *_listaResultados;
    TarjetasEnlazadas<Producto> _resultados;
    QLabel *_sinLineas;
    QVBoxLayout *_zonaLineas;
    QLabel *_total;
};

} // namespace tvx
