#include "pages/reportes/reportes_page.h"

#include "core/utils/lanzar_sin_esperar.h"
#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/reportes/corte_caja_tab.h"
#include "pages/reportes/utilidad_tab.h"
#include "pages/reportes/ventas_por_revisar_tab.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

ReportesPage::ReportesPage(QString companyId, QString companyName, QString zonaHoraria,
                           QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)), _companyName(std::move(companyName)),
      _zonaHoraria(std::move(zonaHoraria))
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(14);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(
        pixmapIcono(Icono::graficaBarras, 28, QColor(colores::primario), devicePixelRatioF()));
    banda->addWidget(simbolo);
    auto *titulo = new EtiquetaRecortada(u"Reportes"_s);
    titulo->setObjectName(u"tituloPagina"_s);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(titulo, 1);
    columna->addLayout(banda);

    _pestanas = new PestanasFrescas;
    _pestanas->agregarPestana(
        u"Corte de caja"_s,
        [this] { return new CorteCajaTab(_companyId, _companyName, _zonaHoraria); },
        icono(Icono::caja));
    _pestanas->agregarPestana(
        u"Utilidad"_s, [this] { return new UtilidadTab(_companyId, _companyName, _zonaHoraria); },
        icono(Icono::tendenciaAlza));
    _pestanas->agregarPestana(
        u"Ventas por revisar"_s,
        [this] { return new VentasPorRevisarTab(_companyId, _zonaHoraria); }, icono(Icono::exito));
    columna->addWidget(_pestanas, 1);

    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &ReportesPage::recargar);
}

CorteCajaTab *ReportesPage::corteCaja() const
{
    return qobject_cast<CorteCajaTab *>(_pestanas->contenidoActual());
}

UtilidadTab *ReportesPage::utilidad() const
{
    return qobject_cast<UtilidadTab *>(_pestanas->contenidoActual());
}

VentasPorRevisarTab *ReportesPage::ventasPorRevisar() const
{
    return qobject_cast<VentasPorRevisarTab *>(_pestanas->contenidoActual());
}

void ReportesPage::recargar()
{
    if (CorteCajaTab *tab = corteCaja())
        lanzarSinEsperar(tab->cargar());
    else if (UtilidadTab *tab = utilidad())
        lanzarSinEsperar(tab->cargar());
    else if (VentasPorRevisarTab *tab = ventasPorRevisar())
        lanzarSinEsperar(tab->cargar());
}

} // namespace tvx
