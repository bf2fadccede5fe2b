// "Movimientos": the stock movement log of a chosen period, of one type or all, optionally of one
// product (the page's filter, shown as a chip), and the manual stock adjustment.
#pragma once

#include "core/models/movimiento_inventario.h"
#include "pages/inventario/pestana_inventario.h"

#include <QRgb>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QComboBox;
class QPushButton;
class QToolButton;

namespace tvx {

class EtiquetaRecortada;
class InventarioService;

// The product the movements are narrowed to; the page owns it.
struct FiltroProductoMovimientos
{
    QString idProducto;
    QString nombre;
};

class MovimientosTab : public PestanaInventario
{
    Q_OBJECT
public:
    static QString textoAyuda();
    static QRgb colorTipo(const QString &tipo);
    // "AJUSTE · +4", "SALIDA · -2", "ENTRADA · 4".
    static QString textoInsignia(const MovimientoInventario &movimiento);

    // The service belongs to the page and outlives the tab.
    MovimientosTab(QString companyId, InventarioService *inventario,
                   std::optional<FiltroProductoMovimientos> filtro,
                   std::function<void()> quitarFiltro, QWidget *padre = nullptr);

    qint64 dias() const { return _dias; }
    const std::optional<QString> &tipo() const { return _tipo; }
    const QList<MovimientoInventario> &movimientos() const { return _movimientos; }
    // The page's filter changed: a different product goes back to the first page and reloads.
    void establecerFiltro(std::optional<FiltroProductoMovimientos> filtro);

    QComboBox *comboPeriodo() const { return _periodo; }
    QComboBox *comboTipo() const { return _tipoCombo; }
    QPushButton *botonAjuste() const { return _ajuste; }
    // The product chip (hidden without a filter), its label and its delete control.
    QWidget *chipProducto() const { return _chip; }
    EtiquetaRecortada *textoChip() const { return _textoChip; }
    QToolButton *quitarChip() const { return _quitar; }
    // "<n> movimiento(s)", shown while the list is not empty.
    QLabel *textoCantidad() const { return _cantidad; }

    QCoro::Task<> cargar();
    // Opens the adjustment dialog; a recorded adjustment reloads with the current choices.
    QCoro::Task<> abrirDialogoAjuste();

protected:
    void pintar() override;

private:
    static QWidget *_tarjeta(const MovimientoInventario &movimiento);
    void _mostrarChip();

    QString _companyId;
    InventarioService *_inventario;
    std::optional<FiltroProductoMovimientos> _filtro;
    std::function<void()> _quitarFiltro;
    qint64 _dias = 30;
    std::optional<QString> _tipo;
    QList<MovimientoInventario> _movimientos;
    std::optional<QString> _error;

    QPushButton *_ajuste;
    QWidget *_chip;
    EtiquetaRecortada *_textoChip;
    QToolButton *_quitar;
    QComboBox *_periodo;
    QComboBox *_tipoCombo;
    QLabel *_cantidad;
};

} // namespace tvx
