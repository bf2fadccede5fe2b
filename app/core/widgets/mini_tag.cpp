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
    _texto = new QLabel(this);
    _texto->setObjectName(u"texto"_s);
    _texto->setTextFormat(Qt::PlainText);
    _texto->setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    establecerTexto(texto);
    fila->addWidget(_texto, 1);
}

void MiniTag::establecerTexto(const QString &texto)
{
    const int disponible = anchoMaximo - 8 - 10 - 14 - 6;
    _texto->setText(_texto->fontMetrics().elidedText(texto, Qt::ElideRight, disponible));
    setToolTip(_texto->text() != texto ? texto : QString());
}

} // namespace tvx
