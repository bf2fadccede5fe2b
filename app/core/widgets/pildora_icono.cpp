#include "core/widgets/pildora_icono.h"

#include "core/widgets/caja_pintada.h"
#include "core/widgets/tema.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tvx {

PildoraIcono::PildoraIcono(Icono cual, const Medidas &medidas, const QFont &fuenteTexto,
                           const QString &texto, QWidget *padre)
    : QFrame(padre), _medidas(medidas), _fuenteTexto(fuenteTexto)
{
    // Its rounded background and 1 px line are drawn in paintEvent (caja_pintada.h): lists
    // repaint many pills at each keystroke. The line sits outside the margins, as the style
    // sheet's border did.
    setContentsMargins(1, 1, 1, 1);
    if (_medidas.anchoMaximo > 0)
        setMaximumWidth(_medidas.anchoMaximo);
    _icono = pixmapIcono(cual, _medidas.icono, QColor(colores::primario), devicePixelRatioF());
    _texto.setTextFormat(Qt::PlainText);
    _texto.setPerformanceHint(QStaticText::AggressiveCaching);
    _medir(texto);
}

void PildoraIcono::establecerTexto(const QString &texto)
{
    // Cards bound again at every keystroke mostly pass the same text: measuring it means shaping.
    if (texto != _completo)
        _medir(texto);
}

void PildoraIcono::_medir(const QString &texto)
{
    _completo = texto;
    _visible = texto;
    const QFontMetrics medidas(_letra());
    _altoTexto = medidas.height();
    _anchoTexto = medidas.horizontalAdvance(texto);
    if (_medidas.anchoMaximo > 0) {
        // Cut once, here: the pill keeps the width of its text, up to its limit.
        const int sitio = _medidas.anchoMaximo - _medidas.izquierda - _medidas.icono -
                          _medidas.espacio - _medidas.derecha;
        if (_anchoTexto > sitio) {
            _visible = medidas.elidedText(texto, Qt::ElideRight, sitio);
            _anchoTexto = medidas.horizontalAdvance(_visible);
        }
        setToolTip(_visible != texto ? texto : QString());
    }
    // Laid out when first drawn: most cards of a page are out of view.
    _texto.setText(_visible);
    setAccessibleName(texto);
    updateGeometry();
    update();
}

QSize PildoraIcono::sizeHint() const
{
    // The style sheet's border sits outside the margins.
    const QSize borde = rect().size() - contentsRect().size();
    const int alto = qMax(_medidas.icono, _altoTexto) + 2 * _medidas.vertical + borde.height();
    const int ancho = _medidas.izquierda + _medidas.icono + _medidas.espacio + _anchoTexto +
                      _medidas.derecha + borde.width();
    return QSize(_medidas.anchoMaximo > 0 ? qMin(ancho, _medidas.anchoMaximo) : ancho, alto);
}

QSize PildoraIcono::minimumSizeHint() const
{
    return sizeHint();
}

void PildoraIcono::paintEvent(QPaintEvent *evento)
{
    QPainter pintor(this);
    pintarCaja(pintor, evento->region(), rect(),
               {QColor(colores::interior), QColor(colores::contornoSuave), 17});
    const QRect area = contentsRect();
    const int centro = area.top() + area.height() / 2;
    pintor.drawPixmap(area.left() + _medidas.izquierda, centro - _medidas.icono / 2, _icono);
    const int x = area.left() + _medidas.izquierda + _medidas.icono + _medidas.espacio;
    pintor.setClipRect(QRect(x, area.top(), qMax(0, area.right() + 1 - x - _medidas.derecha),
                             area.height()));
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.setFont(_letra());
    pintor.drawStaticText(QPointF(x, centro - _altoTexto / 2.0), _texto);
}

QFont PildoraIcono::_letra() const
{
    return _fuenteTexto.resolve(font());
}

void PildoraIcono::changeEvent(QEvent *evento)
{
    QFrame::changeEvent(evento);
    if (evento->type() == QEvent::FontChange)
        _medir(_completo);
}

} // namespace tvx
