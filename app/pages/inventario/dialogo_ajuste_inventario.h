// "Registrar ajuste de inventario": pick a product of the catalog, enter the stock actually
// counted (the new stock, not a difference) and a reason. Stays open until the server recorded
// the adjustment; a failure keeps what was typed.
#pragma once

#include "core/models/producto.h"
#include "core/widgets/dialogo_guardado.h"
#include "core/widgets/guardia_reenvio.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QListWidget;
class QToolButton;

namespace tvx {

class CampoTexto;
class InventarioService;

class DialogoAjusteInventario : public DialogoGuardado
{
    Q_OBJECT
public:
    static constexpr int maximoResultados = 8;

    // The service belongs to the page and outlives the dialog.
    DialogoAjusteInventario(QString companyId, InventarioService *inventario,
                            QWidget *padre = nullptr);

    bool cargandoCatalogo() const { return _cargandoCatalogo; }
    const QList<Producto> &catalogo() const { return _catalogo; }
    // What a successful load does: keeps the list and each product's search text.
    void establecerCatalogo(QList<Producto> productos);
    // The first matches of the search text, in the catalog's order.
    QList<Producto> resultados() const;
    const std::optional<Producto> &elegido() const { return _elegido; }
    void elegirProducto(const Producto &producto);
    void cambiarProducto();

    CampoTexto *campoBusqueda() const { return _busqueda; }
    QLabel *notaBusqueda() const { return _nota; }
    QListWidget *listaResultados() const { return _lista; }
    QLabel *stockElegido() const { return _stockElegido; }
    QToolButton *botonCambiar() const { return _cambiar; }
    CampoTexto *campoConteo() const { return _conteo; }
    CampoTexto *campoMotivo() const { return _motivo; }

    QCoro::Task<> cargarProductos();

    // After an adjustment with no answer: reads the catalog again, keeping what was typed and the
    // amber message; the chosen product shows its stock as reloaded. True when it loaded.
    QCoro::Task<ResultadoRecarga> releerCatalogo();
    // Noted as the adjustment leaves: whether the reloaded stock shows it.
    GuardiaReenvio::Reconocer lecturaDelAjuste() const;

private:
    QCoro::Task<> _guardar();
    void _pintar();

    QString _companyId;
    InventarioService *_inventario;
    bool _cargandoCatalogo = true;
    QList<Producto> _catalogo;
    QList<QString> _textos; // each product's search text, lined up with _catalogo
    std::optional<Producto> _elegido;

    QWidget *_zonaBusqueda;
    CampoTexto *_busqueda;
    QLabel *_nota;
    QListWidget *_lista;
    QWidget *_tarjetaElegido;
    QLabel *_nombreElegido;
    QLabel *_stockElegido;
    QToolButton *_cambiar;
    QWidget *_formulario;
    CampoTexto *_conteo;
    CampoTexto *_motivo;
};

} // namespace tvx
