#include "pages/auth/columna_acceso.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

QVBoxLayout *armarColumnaAcceso(QWidget *pagina)
{
    auto *exterior = new QVBoxLayout(pagina);
    exterior->setContentsMargins(0, 0, 0, 0);
    auto *desplazable = new QScrollArea(pagina);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    exterior->addWidget(desplazable);

    auto *lienzo = new QWidget;
    auto *centrado = new QHBoxLayout(lienzo);
    auto *columnaWidget = new QWidget(lienzo);
    columnaWidget->setMaximumWidth(440);
    centrado->addStretch(1);
    centrado->addWidget(columnaWidget, 10);
    centrado->addStretch(1);
    auto *columna = new QVBoxLayout(columnaWidget);
    columna->setSpacing(12);
    columna->addStretch(1);
    desplazable->setWidget(lienzo);
    return columna;
}

} // namespace tvx
