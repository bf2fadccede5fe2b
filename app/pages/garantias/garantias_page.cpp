#include "pages/garantias/garantias_page.h"

#include "core/widgets/etiqueta_recortada.h"
#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/garantias/rma_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

GarantiasPage::GarantiasPage(QString companyId, QString companyName, QWidget *parent)
    : QWidget(parent), _companyId(std::move(companyId)), _companyName(std::move(companyName))
{
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 20, 24, 20);
    columna->setSpacing(10);

    auto *banda = new QHBoxLayout;
    banda->setSpacing(12);
    auto *simbolo = new QLabel;
    simbolo->setPixmap(pixmapIcono(Icono::usuarioVerificado, 28, QColor(colores::semilla),
                                   devicePixelRatioF()));
    banda->addWidget(simbolo);
    auto *titulo = new EtiquetaRecortada(u"Garantías"_s);
    titulo->setObjectName(u"titulo"_s);
    titulo->setFont(fuente(tema::textoTitulo, QFont::Bold));
    banda->addWidget(titulo, 1);
    columna->addLayout(banda);
    auto *nota = crearEtiqueta(u"RMA (Autorización de devolución de mercancía) es el nombre con el "
                               u"que también se conocen las garantías."_s);
    nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(nota, QColor(colores::textoSecundario));
    columna->addWidget(nota);

    _pestanas = new PestanasFrescas;
    _pestanas->agregarPestana(
        u"Cascos"_s, [this] { return crearPestanaCascos(); }, icono(Icono::devolucion));
    _pestanas->agregarPestana(
        u"RMA / Garantías"_s, [this] { return new RmaTab(_companyId); }, icono(Icono::escudoCheck));
    columna->addWidget(_pestanas, 1);
}

RmaTab *GarantiasPage::rma() const
{
    return qobject_cast<RmaTab *>(_pestanas->contenidoActual());
}

QWidget *GarantiasPage::crearPestanaCascos()
{
    auto *vacia = crearEtiqueta(u"Cascos"_s);
    vacia->setObjectName(u"cascosPendiente"_s);
    vacia->setAlignment(Qt::AlignCenter);
    colorearEtiqueta(vacia, QColor(colores::textoSecundario));
    return vacia;
}

} // namespace tvx
