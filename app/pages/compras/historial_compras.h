// "Historial": the purchases the page loaded, in the server's order, 20 to a page; each card
// opens to show the reference and the lines.
#pragma once

#include "pages/compras/compra.h"

#include <QList>
#include <QWidget>

class QLabel;

namespace tvx {

class ControlPaginacion;
class ListaPaginada;
class TarjetaDesplegable;

class HistorialCompras : public QWidget
{
    Q_OBJECT
public:
    explicit HistorialCompras(QWidget *padre = nullptr);

    // New purchases: back to the first page.
    void establecer(QList<Compra> compras);

    QLabel *textoVacio() const { return _vacio; }
    ControlPaginacion *paginacion() const;
    const QList<TarjetaDesplegable *> &tarjetas() const { return _tarjetas; }

    static TarjetaDesplegable *tarjetaCompra(const Compra &compra);
    // "2x Balata, 1x Filtro"; "Sin detalle de productos" without lines.
    static QString formatearProductosComprados(const QList<DetalleCompra> &detalles);

private:
    void _pintar();

    QList<Compra> _compras;
    QLabel *_vacio;
    ListaPaginada *_lista;
    QList<TarjetaDesplegable *> _tarjetas;
};

} // namespace tvx
