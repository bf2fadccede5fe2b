#include "pages/facturacion/facturacion_page.h"

#include "core/services/facturacion_service.h"
#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/facturacion/configuracion_fiscal_tab.h"
#include "pages/facturacion/generar_factura_tab.h"
#include "pages/facturacion/historial_facturas_tab.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

FacturacionPage::FacturacionPage(QString companyId, QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)),
      _servicio(std::make_unique<FacturacionService>())
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(14);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(
        pixmapIcono(Icono::recibo, 28, QColor(colores::primario), devicePixelRatioF()));
    banda->addWidget(simbolo);
    auto *titulo = new EtiquetaRecortada(u"Facturación (CFDI 4.0)"_s);
    titulo->setObjectName(u"tituloPagina"_s);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(titulo, 1);
    columna->addLayout(banda);

    _pestanas = new PestanasFrescas;
    _pestanas->agregarPestana(
        u"Configuración fiscal"_s,
        [this] { return new ConfiguracionFiscalTab(_companyId, _servicio.get()); },
        icono(Icono::engrane));
    _pestanas->agregarPestana(
        u"Generar factura"_s, [this] { return new GenerarFacturaTab(_companyId, _servicio.get()); },
        icono(Icono::recibo));
    _pestanas->agregarPestana(
        u"Historial"_s, [this] { return new HistorialFacturasTab(_companyId, _servicio.get()); },
        icono(Icono::historial));
    columna->addWidget(_pestanas, 1);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &FacturacionPage::recargar);
}

FacturacionPage::~FacturacionPage() = default;

ConfiguracionFiscalTab *FacturacionPage::configuracion() const
{
    return qobject_cast<ConfiguracionFiscalTab *>(_pestanas->contenidoActual());
}

GenerarFacturaTab *FacturacionPage::generar() const
{
    return qobject_cast<GenerarFacturaTab *>(_pestanas->contenidoActual());
}

HistorialFacturasTab *FacturacionPage::historial() const
{
    return qobject_cast<HistorialFacturasTab *>(_pestanas->contenidoActual());
}

void FacturacionPage::recargar()
{
    // The settings form has no refresh: a reload would drop what was typed.
    if (GenerarFacturaTab *tab = generar())
        lanzarSinEsperar(tab->cargar());
    else if (HistorialFacturasTab *tab = historial())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
