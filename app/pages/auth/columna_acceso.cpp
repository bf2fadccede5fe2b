/*
 * Lays out a sign-in page as a frameless scroll area around one column of limited width. The
 * constructor opens the column with a stretch; terminar() adds the closing one and gives the
 * canvas, without a parent until then, to the scroll area.
 */
#include "pages/auth/columna_acceso.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

ColumnaAcceso::ColumnaAcceso(QWidget *pagina)
{
    auto *exterior = new QVBoxLayout(pagina);
    exterior->setContentsMargins(0, 0, 0, 0);
    _desplazable = new QScrollArea(pagina);
    _desplazable->setWidgetResizable(true);
    _desplazable->setFrameShape(QFrame::NoFrame);
    exterior->addWidget(_desplazable);

    _lienzo = new QWidget;
    auto *centrado = new QHBoxLayout(_lienzo);
    auto *columnaWidget = new QWidget(_lienzo);
    columnaWidget->setMaximumWidth(440);
    // With 600 to share, ten twelfths would be 500; the cap holds the column at 440 and the
    // stretches split the rest.
    centrado->addStretch(1);
    centrado->addWidget(columnaWidget, 10);
    centrado->addStretch(1);
    _columna = new QVBoxLayout(columnaWidget);
    _columna->setSpacing(12);
    _columna->addStretch(1);
}

QWidget *ColumnaAcceso::widget() const
{
    return _columna->parentWidget();
}

void ColumnaAcceso::terminar()
{
    _columna->addStretch(1);
    _desplazable->setWidget(_lienzo);
}

} // namespace tvx
