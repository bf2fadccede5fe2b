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
    _cortar(texto);
    fila->addWidget(_texto, 1);
}

void MiniTag::establecerTexto(const QString &texto)
{
    // Cards bound again at every keystroke mostly pass the same text: cutting it means shaping.
    if (texto != _completo)
        _cortar(texto);
}

void MiniTag::_cortar(const QString &texto)
{
    _completo = texto;
    _texto->setText(_texto->fontMetrics().elidedText(texto, Qt::ElideRight, anchoDisponible));
    setToolTip(_texto->text() != texto ? texto : QString());
}

} // namespace tvx
