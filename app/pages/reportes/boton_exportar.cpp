/*
 * Puts a tool button with a three-entry menu and a spinner in one row; choosing an entry passes
 * its format code to the callback given at construction. The spinner's own visibility is the busy
 * state, so no separate flag has to be kept in step with it.
 */
#include "pages/reportes/boton_exportar.h"

#include "core/widgets/iconos.h"
#include "core/widgets/indicador_circular.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

BotonExportar::BotonExportar(std::function<void(const QString &)> accion, QWidget *padre)
    : QWidget(padre)
{
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    _boton = new QToolButton;
    _boton->setObjectName(u"botonExportar"_s);
    _boton->setIcon(icono(Icono::subir));
    _boton->setToolTip(u"Exportar"_s);
    _boton->setPopupMode(QToolButton::InstantPopup);
    _menu = new QMenu(_boton);
    const std::pair<QString, QString> entradas[] = {
        {u"csv"_s, u"Exportar como CSV (valores separados por comas)"_s},
        {u"xlsx"_s, u"Exportar como Excel"_s},
        {u"pdf"_s, u"Exportar como PDF (documento portátil)"_s},
    };
    for (const auto &[valor, texto] : entradas) {
        QAction *a = _menu->addAction(texto);
        a->setData(valor);
        // Captured by value, because the loop variables and the constructor's parameter are gone
        // by the time an entry is chosen.
        connect(a, &QAction::triggered, this, [accion, valor] { accion(valor); });
    }
    _boton->setMenu(_menu);
    fila->addWidget(_boton);
    _indicador = new IndicadorCircular(20);
    _indicador->hide();
    fila->addWidget(_indicador);
}

void BotonExportar::establecer(bool habilitado, bool ocupado)
{
    _boton->setVisible(!ocupado);
    _indicador->setVisible(ocupado);
    _boton->setEnabled(habilitado && !ocupado);
}

bool BotonExportar::ocupado() const
{
    // isHidden reflects only the spinner's own setting; isVisible would also be false whenever a
    // parent widget is not on screen.
    return !_indicador->isHidden();
}

} // namespace tvx
