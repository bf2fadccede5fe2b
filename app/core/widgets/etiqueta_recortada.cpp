#include "core/widgets/etiqueta_recortada.h"

#include <QEvent>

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
    // Lists give their reused rows the same texts again as the user types: nothing to measure.
    setToolTip(QString());
    if (texto == _texto && !_texto.isNull())
        return;
    _texto = texto;
    _ancho.reset();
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
    // Measuring the whole text shapes it: once per text and font, not at every layout pass.
    if (!_ancho)
        _ancho = fontMetrics().horizontalAdvance(_texto);
    return QSize(*_ancho + m.left() + m.right() + 2, QLabel::sizeHint().height());
}

void EtiquetaRecortada::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        _ancho.reset();
    QLabel::changeEvent(evento);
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
