#include "core/widgets/pildora_icono.h"

#include "core/widgets/caja_pintada.h"
#include "core/widgets/medidas_recordadas.h"
#include "core/widgets/tema.h"

#include <QEvent>
#include <QFontMetrics>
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
    _medir(texto);
}

void PildoraIcono::establecerTexto(const QString &texto)
{
    // Cards bound again at every keystroke mostly pass the same text: measuring it means shaping.
    if (texto != _completo)
        _medir(texto);
}

namespace {

// What a pill's text depends on: its font and, in a pill of bounded width, the room for it.
struct ClaveTexto
{
    QFont letra;
    bool conLimite = false;
    int sitio = 0;
    QString texto;

    bool operator==(const ClaveTexto &) const = default;
};

size_t qHash(const ClaveTexto &clave, size_t semilla = 0)
{
    return qHashMulti(semilla, clave.letra, clave.conLimite, clave.sitio, clave.texto);
}

struct TextoMedido
{
    QString visible;
    int ancho = 0;
    int alto = 0;
    QStaticText texto;
};

// A list's cards show the same texts again and again ("Stock: 4", a brand, a price): each is
// measured once per font and room, and the pills that show it share one layout of it, made when
// the first of them is drawn.
const TextoMedido &medirTexto(const ClaveTexto &clave)
{
    static MedidasRecordadas<ClaveTexto, TextoMedido> medidos;
    return medidos.obtener(clave, [&clave] {
        TextoMedido medido;
        const QFontMetrics medidas(clave.letra);
        medido.visible = clave.texto;
        medido.alto = medidas.height();
        medido.ancho = medidas.horizontalAdvance(clave.texto);
        if (clave.conLimite && medido.ancho > clave.sitio) {
            medido.visible = medidas.elidedText(clave.texto, Qt::ElideRight, clave.sitio);
            medido.ancho = medidas.horizontalAdvance(medido.visible);
        }
        medido.texto.setTextFormat(Qt::PlainText);
        medido.texto.setPerformanceHint(QStaticText::AggressiveCaching);
        medido.texto.setText(medido.visible);
        return medido;
    });
}

} // namespace

void PildoraIcono::_medir(const QString &texto)
{
    // Cut once, here: the pill keeps the width of its text, up to its limit.
    const bool conLimite = _medidas.anchoMaximo > 0;
    const int sitio = conLimite ? _medidas.anchoMaximo - _medidas.izquierda - _medidas.icono -
                                      _medidas.espacio - _medidas.derecha
                                : 0;
    const TextoMedido &medido = medirTexto({_letra(), conLimite, sitio, texto});
    _completo = texto;
    _visible = medido.visible;
    _anchoTexto = medido.ancho;
    _altoTexto = medido.alto;
    _texto = medido.texto;
    if (_medidas.anchoMaximo > 0)
        setToolTip(_visible != texto ? texto : QString());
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
    pintor.setClipRect(
        QRect(x, area.top(), qMax(0, area.right() + 1 - x - _medidas.derecha), area.height()));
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
