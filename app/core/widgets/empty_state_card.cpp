/*
 * Builds the whole card in the constructor: a fixed icon tile above a centred label. The label is
 * the one part kept, and its text is also the record of the message shown, which EstadoCarga
 * compares before it builds another card.
 */
#include "core/widgets/empty_state_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvx {

EmptyStateCard::EmptyStateCard(const QString &mensaje, Icono icono, QWidget *padre) : QFrame(padre)
{
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(24, 28, 24, 28);
    columna->setSpacing(12);

    auto *mosaico = new QLabel(this);
    mosaico->setObjectName(QStringLiteral("tvxMosaico"));
    mosaico->setFixedSize(54, 54);
    mosaico->setAlignment(Qt::AlignCenter);
    darAspecto(mosaico, {.fondo = colorConOpacidad(colores::primario, 0.14), .radio = 16});
    // Drawn for the pixel ratio the card has while being built; 30 in a tile of 54 leaves 12 on
    // each side.
    mosaico->setPixmap(pixmapIcono(icono, 30, QColor(colores::primario), devicePixelRatioF()));
    columna->addWidget(mosaico, 0, Qt::AlignHCenter);

    _mensaje = crearEtiqueta(mensaje, this);
    _mensaje->setAlignment(Qt::AlignHCenter);
    colorearEtiqueta(_mensaje, QColor(colores::textoSecundario));
    columna->addWidget(_mensaje);
}

QString EmptyStateCard::mensaje() const
{
    return _mensaje->text();
}

} // namespace tvx
