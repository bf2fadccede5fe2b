/*
 * Builds the frame of a pushed page: a title bar whose button goes back in the navigator, and
 * below it a scroll area holding the page's content, centred and limited in width. The bar sits
 * outside the scroll area, so it stays in view while the content moves.
 */
#include "core/widgets/barra_titulo_pagina.h"

#include "core/navigation/navegador.h"
#include "core/widgets/iconos.h"
#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tvx {

BarraTituloPagina::BarraTituloPagina(const QString &titulo, QWidget *padre)
    : QWidget(padre), _volver(new QPushButton(this)), _titulo(crearEtiqueta(titulo, this))
{
    setObjectName(QStringLiteral("barraTitulo"));
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 8, 16, 8);
    fila->setSpacing(8);
    _volver->setObjectName(QStringLiteral("botonVolver"));
    aplicarVariante(_volver, VarianteBoton::texto);
    _volver->setIcon(icono(Icono::chevronIzquierda, QColor(colores::texto)));
    _volver->setIconSize(QSize(24, 24));
    _volver->setToolTip(QStringLiteral("Volver"));
    _volver->setAccessibleName(QStringLiteral("Volver"));
    connect(_volver, &QPushButton::clicked, this, [] { navegador().pop(); });
    _titulo->setObjectName(QStringLiteral("tituloBarra"));
    _titulo->setWordWrap(false);
    _titulo->setFont(fuente(tema::textoGrande + 2, QFont::DemiBold));
    fila->addWidget(_volver);
    fila->addWidget(_titulo, 1);
}

QString BarraTituloPagina::titulo() const
{
    return _titulo->text();
}

} // namespace tvx

namespace tvx {

void armarPaginaEmpujada(QWidget *pagina, const QString &titulo, QWidget *pieza, int anchoMaximo,
                         Qt::Alignment alineacion)
{
    // The page must not have a layout yet: Qt refuses to install a second one.
    auto *exterior = new QVBoxLayout(pagina);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->setSpacing(0);
    exterior->addWidget(new BarraTituloPagina(titulo, pagina));
    auto *desplazable = new QScrollArea(pagina);
    // Makes the canvas follow the viewport's width; otherwise it would keep its own size and the
    // side stretches would have no spare width to share.
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    exterior->addWidget(desplazable, 1);

    auto *lienzo = new QWidget;
    auto *centrado = new QHBoxLayout(lienzo);
    // The canvas now owns the piece, and setWidget below gives the canvas to the scroll area, so
    // both are deleted with the page.
    pieza->setParent(lienzo);
    pieza->setMaximumWidth(anchoMaximo);
    centrado->addStretch(1);
    // Stretches of 1, 10 and 1 share the width. With no horizontal alignment, 1200 would give the
    // piece about 1000; an anchoMaximo of 600 holds it there and the sides split the rest.
    centrado->addWidget(pieza, 10, alineacion);
    centrado->addStretch(1);
    desplazable->setWidget(lienzo);
}

} // namespace tvx
