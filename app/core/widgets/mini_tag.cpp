#include "core/widgets/mini_tag.h"

#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvx {

using namespace Qt::StringLiterals;

MiniTag::MiniTag(Icono cual, const QString &texto, QWidget *padre) : QFrame(padre)
{
    setObjectName(u"miniTag"_s);
    marcarPieza(this, "chipInfo");
    setMaximumWidth(anchoMaximo);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(8, 4, 10, 4);
    fila->setSpacing(6);
    auto *imagen = new QLabel(this);
    imagen->setPixmap(pixmapIcono(cual, 14, QColor(colores::primario), devicePixelRatioF()));
    fila->addWidget(imagen);
    // Cut once, here: the pill keeps the width of its text, up to its limit.
    auto *etiqueta = new QLabel(this);
    etiqueta->setObjectName(u"texto"_s);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    const int disponible = anchoMaximo - 8 - 10 - 14 - 6;
    etiqueta->setText(etiqueta->fontMetrics().elidedText(texto, Qt::ElideRight, disponible));
    if (etiqueta->text() != texto)
        setToolTip(texto);
    fila->addWidget(etiqueta, 1);
}

} // namespace tvx
