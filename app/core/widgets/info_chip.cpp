#include "core/widgets/info_chip.h"

#include "core/widgets/tema.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tvx {

InfoChip::InfoChip(Icono cual, const QString &texto, QWidget *padre) : QFrame(padre)
{
    marcarPieza(this, "chipInfo");
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(12, 7, 14, 7);
    fila->setSpacing(8);
    auto *imagen = new QLabel(this);
    imagen->setPixmap(pixmapIcono(cual, 18, QColor(colores::primario), devicePixelRatioF()));
    fila->addWidget(imagen);
    _texto = new QLabel(this);
    _texto->setTextFormat(Qt::PlainText);
    _texto->setText(texto);
    _texto->setFont(fuente(tema::textoNormal, QFont::DemiBold));
    fila->addWidget(_texto);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString InfoChip::texto() const
{
    return _texto->text();
}

void InfoChip::establecerTexto(const QString &texto)
{
    _texto->setText(texto);
}

} // namespace tvx
