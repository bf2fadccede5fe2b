// "Sin movimiento": the products without sales in a chosen period, with the money tied up in
// them; each card leads to that product's movements.
#pragma once

#include "core/models/producto_sin_movimiento.h"
#include "pages/inventario/pestana_inventario.h"

#include <functional>

#include <qcoro/qcorotask.h>

class QComboBox;

namespace tvx {

class InventarioService;

class SinMovimientoTab : public PestanaInventario
{
    Q_OBJECT
public:
    using VerMovimientos = std::function<void(const QString &idProducto, const QString &nombre)>;

    static QString textoAyuda();

    SinMovimientoTab(QString companyId, InventarioService *servicio, VerMovimientos verMovimientos,
                     QWidget *padre = nullptr);

    qint64 dias() const { return _dias; }
    const QList<ProductoSinMovimiento> &productos() const { return _productos; }
    QComboBox *comboPeriodo() const { return _periodo; }
    // "<n> productos" and "Valor inmovilizado: <total>", shown while the list is not empty.
    QLabel *textoCantidad() const { return _cantidad; }
    QLabel *textoValor() const { return _valor; }

    QCoro::Task<> cargar();

protected:
    void pintar() override;

private:
    QWidget *_tarjeta(const ProductoSinMovimiento &producto);

    QString _companyId;
    InventarioService *_servicio;
    VerMovimientos _verMovimientos;
    qint64 _dias = 90;
    QList<ProductoSinMovimiento> _productos;
    double _valorTotal = 0;
    std::optional<QString> _error;
    QComboBox *_periodo;
    QLabel *_cantidad;
    QLabel *_valor;
};

} // namespace tvx
