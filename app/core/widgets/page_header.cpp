/*
 * Lays out a card with the two labels stacked on the left and the optional action on the right;
 * the getters read the labels, so no second copy of the texts is kept.
 */
#include "core/widgets/page_header.h"

#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvx {

PageHeader::PageHeader(const QString &titulo, const QString &subtitulo, QWidget *accion,
                       QWidget *padre)
    : QFrame(padre), _accion(accion)
{
    marcarComoTarjeta(this);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(18, 18, 18, 18);
    fila->setSpacing(12);

    auto *textos = new QVBoxLayout;
    textos->setSpacing(6);
    _titulo = crearEtiqueta(titulo, this);
    _titulo->setFont(fuente(tema::textoTitulo, QFont::ExtraBold));
    _subtitulo = crearEtiqueta(subtitulo, this);
    colorearEtiqueta(_subtitulo, colorConOpacidad(colores::texto, 0.72));
    textos->addWidget(_titulo);
    textos->addWidget(_subtitulo);
    fila->addLayout(textos, 1);

    if (accion) {
        // Only the horizontal policy changes, on a copy of the control's own, so its vertical
        // behaviour stays as the caller set it.
        QSizePolicy politica = accion->sizePolicy();
        politica.setHorizontalPolicy(QSizePolicy::Preferred);
        accion->setSizePolicy(politica);
        // Adding it to the layout makes the header the control's parent.
        fila->addWidget(accion, 0, Qt::AlignVCenter);
    }
}

QString PageHeader::titulo() const
{
    return _titulo->text();
}

QString PageHeader::subtitulo() const
{
    return _subtitulo->text();
}

} // namespace tvx
