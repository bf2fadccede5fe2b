/*
 * Sets up the warranties page as two tabs under a title and a short note. Each tab is given as a
 * function that builds it with the company id, so nothing of a tab exists until the base class
 * asks for it.
 */
#include "pages/garantias/garantias_page.h"

#include "core/widgets/iconos.h"
#include "core/widgets/pestanas_frescas.h"
#include "core/widgets/tema.h"
#include "pages/garantias/cascos_tab.h"
#include "pages/garantias/rma_tab.h"

#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

GarantiasPage::GarantiasPage(QString companyId, QString companyName, QWidget *parent)
    : PaginaPestanas(Icono::usuarioVerificado, u"Garantías"_s, parent),
      _companyId(std::move(companyId)), _companyName(std::move(companyName))
{
    auto *nota = crearEtiqueta(u"RMA (Autorización de devolución de mercancía) es el nombre con el "
                               u"que también se conocen las garantías."_s);
    nota->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(nota, QColor(colores::textoSecundario));
    agregarBajoTitulo(nota);

    // The order of these two calls must match indiceCascos (0) and indiceRma (1).
    pestanas()->agregarPestana(
        u"Cascos"_s, [this] { return new CascosTab(_companyId); }, icono(Icono::devolucion));
    pestanas()->agregarPestana(
        u"RMA / Garantías"_s, [this] { return new RmaTab(_companyId); }, icono(Icono::escudoCheck));
}

RmaTab *GarantiasPage::rma() const
{
    // The cast gives null while the other tab is showing. Tabs are rebuilt when shown, so do not
    // keep the pointer across a tab change.
    return qobject_cast<RmaTab *>(pestanas()->contenidoActual());
}

CascosTab *GarantiasPage::cascos() const
{
    return qobject_cast<CascosTab *>(pestanas()->contenidoActual());
}

} // namespace tvx
