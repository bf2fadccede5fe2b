/*
 * Stacks two centred labels in a card frame, a small caption in the secondary colour over a bold
 * value in the colour given. The labels hold the texts themselves, so the getters read them back
 * and no second copy has to be kept in step.
 */
#include "pages/garantias/kpi_mini.h"

#include "core/widgets/tema.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvx {

KpiMini::KpiMini(const QString &etiqueta, const QString &valor, QRgb color, QWidget *padre)
    : QFrame(padre), _color(color)
{
    marcarComoTarjeta(this);
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(10, 10, 10, 10);
    columna->setSpacing(4);
    _etiqueta = crearEtiqueta(etiqueta);
    _etiqueta->setObjectName(QStringLiteral("etiqueta"));
    _etiqueta->setAlignment(Qt::AlignCenter);
    _etiqueta->setFont(fuente(tema::textoPequeno));
    colorearEtiqueta(_etiqueta, QColor(colores::textoSecundario));
    columna->addWidget(_etiqueta);
    _valor = crearEtiqueta(valor);
    _valor->setObjectName(QStringLiteral("valor"));
    _valor->setAlignment(Qt::AlignCenter);
    _valor->setWordWrap(false);
    QFont negrita = fuente(tema::textoNormal, QFont::Bold);
    // Replaces the point size that came with textoNormal; the rest of that font, its bold weight
    // included, stays.
    negrita.setPointSize(14);
    _valor->setFont(negrita);
    colorearEtiqueta(_valor, QColor(color));
    columna->addWidget(_valor);
}

QString KpiMini::etiqueta() const
{
    return _etiqueta->text();
}

QString KpiMini::valor() const
{
    return _valor->text();
}

} // namespace tvx
