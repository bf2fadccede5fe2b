#include "pages/inventario/inventario_page.h"

#include "core/services/inventario_service.h"
#include "core/services/producto_service.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/inventario/alertas_stock_tab.h"
#include "pages/inventario/buscar_productos_tab.h"
#include "pages/inventario/sin_movimiento_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

InventarioPage::InventarioPage(QString companyId, QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)),
      _inventario(std::make_unique<InventarioService>()),
      _productos(std::make_unique<ProductoService>())
{
    setObjectName(u"inventarioPage"_s);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(14);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(
        pixmapIcono(Icono::caja, 28, QColor(colores::primario), devicePixelRatioF()));
    banda->addWidget(simbolo);
    auto *titulo = new EtiquetaRecortada(u"Inventario"_s);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(titulo, 1);
    columna->addLayout(banda);

    _pestanas = new PestanasFrescas;
    _pestanas->agregarPestana(
        u"Buscar productos"_s,
        [this] { return new BuscarProductosTab(_companyId, _productos.get()); },
        icono(Icono::buscar));
    _pestanas->agregarPestana(
        u"Alertas de stock"_s,
        [this] { return new AlertasStockTab(_companyId, _inventario.get()); },
        icono(Icono::advertencia));
    _pestanas->agregarPestana(
        u"Sin movimiento"_s,
        [this] {
            return new SinMovimientoTab(
                _companyId, _inventario.get(),
                [this](const QString &id, const QString &nombre) { verMovimientosDe(id, nombre); });
        },
        icono(Icono::relojArena));
    _pestanas->agregarPestana(
        u"Movimientos"_s,
        [this] {
            return new MovimientosTab(_companyId, _inventario.get(), _productos.get(), _filtro,
                                      [this] { quitarFiltroProductoMovimientos(); });
        },
        icono(Icono::historial));
    columna->addWidget(_pestanas, 1);
}

InventarioPage::~InventarioPage() = default;

BuscarProductosTab *InventarioPage::buscarProductos() const
{
    return qobject_cast<BuscarProductosTab *>(_pestanas->contenidoActual());
}

AlertasStockTab *InventarioPage::alertasStock() const
{
    return qobject_cast<AlertasStockTab *>(_pestanas->contenidoActual());
}

SinMovimientoTab *InventarioPage::sinMovimiento() const
{
    return qobject_cast<SinMovimientoTab *>(_pestanas->contenidoActual());
}

MovimientosTab *InventarioPage::movimientosTab() const
{
    return qobject_cast<MovimientosTab *>(_pestanas->contenidoActual());
}

void InventarioPage::verMovimientosDe(const QString &idProducto, const QString &nombre)
{
    _filtro = FiltroProductoMovimientos{idProducto, nombre};
    if (MovimientosTab *tab = movimientosTab())
        tab->establecerFiltro(_filtro);
    else // built with the filter, so its first load already carries it
        _pestanas->mostrarPestana(int(Pestana::movimientos));
}

void InventarioPage::quitarFiltroProductoMovimientos()
{
    _filtro.reset();
    if (MovimientosTab *tab = movimientosTab())
        tab->establecerFiltro(_filtro);
}

} // namespace tvx
