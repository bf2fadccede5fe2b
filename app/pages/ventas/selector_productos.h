// Finds products to put in a cart: the search field (typed, or a scanner's code and Enter), the
// page of product cards that match and the paging below them. Used by the counter and the quotes
// editor; it only says which product was chosen.
#pragma once

#include "core/models/producto.h"
#include "core/widgets/lista_buscable.h"
#include "core/widgets/tarjetas_enlazadas.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tvx {

class ControlPaginacion;
class Debounceador;
class EmptyStateCard;
class ProductCard;

class SelectorProductos : public QWidget
{
    Q_OBJECT
public:
    // The cards' own box under a narrow page: a row of cards and the top of the next.
    static constexpr int altoZonaAngosta = 200;

    explicit SelectorProductos(QWidget *padre = nullptr);
    ~SelectorProductos() override;

    // Replaces the product list; with `recalcularTextos` the search texts are built again (a
    // reload from the server), without it they stay (a stock change: same products).
    void establecerProductos(QList<Producto> productos, bool recalcularTextos = true);
    // The same with the search texts already built, lined up with the products.
    void establecerProductos(QList<Producto> productos, QList<QString> textos);
    // More products at the end of the list (a catalog still arriving).
    void agregarProductos(QList<Producto> productos, QList<QString> textos);
    // The first `cantidad` products of lists kept elsewhere (a catalog arriving again as it was):
    // shared with their holder while they only grow this way, copied at the first other change.
    void establecerPrefijo(QList<Producto> productos, QList<QString> textos, qsizetype cantidad);
    qsizetype cantidadProductos() const { return _lista.size(); }
    // What the list is still waiting for, under the search field; none once all is in.
    void establecerAvance(const std::optional<QString> &texto);
    const QList<Producto> &productos() const { return _lista.items(); }
    const QList<QString> &textos() const { return _lista.textos(); }
    // The products that match the search field's current text, in the loaded order.
    QList<Producto> productosFiltrados() const;

    // What the search debouncer runs: back to the first page and redraw with the current text.
    void buscarAhora();
    // Beside the cart (the cards' box takes the height given) or above it (a box of about a
    // row); the help under the field is longer when there is room.
    void establecerAmplio(bool amplio);
    // What a row of cards needs at the box's width.
    int altoFilaTarjetas() const;

    QLineEdit *campoBusqueda() const { return _busqueda; }
    // The cards of the page, those still owed built first.
    QList<ProductCard *> tarjetas() const;
    // The cards of the page built so far: what the window shows now.
    QList<ProductCard *> tarjetasHechas() const;

signals:
    // A card's "Agregar", or a scan that names exactly one product.
    void productoElegido(const Producto &producto);
    // "Anterior" or "Siguiente": the view may go back to the top.
    void paginaCambiada();

private:
    void _intentarAgregarPorEscaneo();
    void _redibujar(bool forzar = false);

    ListaBuscable<Producto> _lista;
    Debounceador *_debounceador;
    // What the cards on screen were built from.
    struct Firma
    {
        QString consulta;
        int pagina = -1;
        quint64 version = 0;
        bool operator==(const Firma &) const = default;
    };
    Firma _firma;
    quint64 _version = 1;
    bool _amplio = true;
    TarjetasEnlazadas<Producto> _tarjetas;

    QVBoxLayout *_columna = nullptr;
    QLabel *_visibles = nullptr;
    QLineEdit *_busqueda = nullptr;
    QLabel *_ayuda = nullptr;
    QLabel *_avance = nullptr;
    QWidget *_rejilla = nullptr;
    QScrollArea *_zonaTarjetas = nullptr;
    EmptyStateCard *_sinProductos = nullptr;
    ControlPaginacion *_paginacion = nullptr;
};

} // namespace tvx
