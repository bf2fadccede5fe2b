#include "core/widgets/mini_tag.h"

#include "core/widgets/tema.h"

#include <QEvent>
#include <QPainter>

namespace tvx {

using namespace Qt::StringLiterals;

namespace {

// Left margin, icon, space between them, right margin, top and bottom margin.
constexpr int margenIzquierdo = 8;
constexpr int ladoIcono = 14;
constexpr int espacio = 6;
constexpr int margenDerecho = 10;
constexpr int margenVertical = 4;

} // namespace

MiniTag::MiniTag(Icono cual, const QString &texto, QWidget *padre) : QFrame(padre)
{
    setObjectName(u"miniTag"_s);
    marcarPieza(this, "chipInfo");
    setMaximumWidth(anchoMaximo);
    setFont(fuente(tema::textoPequeno, QFont::DemiBold));
    _icono = pixmapIcono(cual, ladoIcono, QColor(colores::primario), devicePixelRatioF());
    _texto.setTextFormat(Qt::PlainText);
    _texto.setPerformanceHint(QStaticText::AggressiveCaching);
    _cortar(texto);
}

void MiniTag::establecerTexto(const QString &texto)
{
    // Cards bound again at every keystroke mostly pass the same text: cutting it means shaping.
    if (texto != _completo)
        _cortar(texto);
}

void MiniTag::_cortar(const QString &texto)
{
    // Cut once, here: the pill keeps the width of its text, up to its limit.
    _completo = texto;
    const QFontMetrics medidas(font());
    _anchoTexto = medidas.horizontalAdvance(texto);
    _visible = texto;
    if (_anchoTexto > anchoDisponible) {
        _visible = medidas.elidedText(texto, Qt::ElideRight, anchoDisponible);
        _anchoTexto = medidas.horizontalAdvance(_visible);
    }
    // Laid out when first drawn: most cards of a page are out of view.
    _texto.setText(_visible);
    setToolTip(_visible != texto ? texto : QString());
    setAccessibleName(texto);
    updateGeometry();
    update();
}

QSize MiniTag::sizeHint() const
{
    const int alto = qMax(ladoIcono, fontMetrics().height()) + 2 * margenVertical;
    const int ancho = margenIzquierdo + ladoIcono + espacio + _anchoTexto + margenDerecho;
    return QSize(qMin(ancho, anchoMaximo), alto);
}

QSize MiniTag::minimumSizeHint() const
{
    return sizeHint();
}

void MiniTag::paintEvent(QPaintEvent *evento)
{
    QFrame::paintEvent(evento);
    QPainter pintor(this);
    const int centro = height() / 2;
    pintor.drawPixmap(margenIzquierdo, centro - ladoIcono / 2, _icono);
    const int x = margenIzquierdo + ladoIcono + espacio;
    pintor.setClipRect(QRect(x, 0, qMax(0, width() - x - margenDerecho), height()));
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.setFont(font());
    pintor.drawStaticText(QPointF(x, centro - fontMetrics().height() / 2.0), _texto);
}

void MiniTag::changeEvent(QEvent *evento)
{
    QFrame::changeEvent(evento);
    if (evento->type() == QEvent::FontChange)
        _cortar(_completo);
}

} // namespace tvx
