#include "core/widgets/etiqueta_recortada.h"

namespace tvx {

EtiquetaRecortada::EtiquetaRecortada(const QString &texto, QWidget *padre) : QLabel(padre)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    establecerTexto(texto);
}

void EtiquetaRecortada::establecerTexto(const QString &texto)
{
    _texto = texto;
    setToolTip(QString());
    recortar();
    updateGeometry();
}

QSize EtiquetaRecortada::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) + 8,
                 QLabel::minimumSizeHint().height());
}

QSize EtiquetaRecortada::sizeHint() const
{
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(_texto) + m.left() + m.right() + 2,
                 QLabel::sizeHint().height());
}

void EtiquetaRecortada::resizeEvent(QResizeEvent *evento)
{
    QLabel::resizeEvent(evento);
    recortar();
}

void EtiquetaRecortada::recortar()
{
    const QString visible =
        fontMetrics().elidedText(_texto, Qt::ElideRight, contentsRect().width());
    if (visible != text())
        QLabel::setText(visible);
}

} // namespace tvx
