#include "pages/devoluciones/devoluciones_page.h"

#include "core/services/venta_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/devoluciones/buscar_venta_tab.h"
#include "pages/devoluciones/devoluciones_service.h"
#include "pages/devoluciones/historial_tab.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

DevolucionesPage::DevolucionesPage(QString companyId, QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)), _ventas(std::make_unique<VentaService>()),
      _devoluciones(std::make_unique<DevolucionesService>())
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(14);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(
        pixmapIcono(Icono::devolucion, 28, QColor(colores::primario), devicePixelRatioF()));
    banda->addWidget(simbolo);
    auto *titulo = new QLabel(u"Devoluciones"_s);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(titulo, 1);
    columna->addLayout(banda);

    _pestanas = new PestanasFrescas;
    _pestanas->agregarPestana(
        u"Buscar venta"_s,
        [this] { return new BuscarVentaTab(_companyId, _ventas.get(), _devoluciones.get()); },
        icono(Icono::buscar));
    _pestanas->agregarPestana(
        u"Historial"_s, [this] { return new HistorialTab(_companyId, _devoluciones.get()); },
        icono(Icono::historial));
    columna->addWidget(_pestanas, 1);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DevolucionesPage::recargar);
}

DevolucionesPage::~DevolucionesPage() = default;

BuscarVentaTab *DevolucionesPage::buscarVenta() const
{
    return qobject_cast<BuscarVentaTab *>(_pestanas->contenidoActual());
}

HistorialTab *DevolucionesPage::historial() const
{
    return qobject_cast<HistorialTab *>(_pestanas->contenidoActual());
}

void DevolucionesPage::recargar()
{
    if (BuscarVentaTab *tab = buscarVenta())
        lanzarSinEsperar(tab->buscar());
    else if (HistorialTab *tab = historial())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
