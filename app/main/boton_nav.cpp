/*
 * Draws one section entry entirely by hand from its NavItem, its Forma and the current mark. The
 * owner of the list asks muestra whether a button can be reused and moves the mark with
 * establecerActual. Fixed sizes set in the constructor match those of sizeHint, so both must
 * change together.
 */
#include "main/boton_nav.h"

#include "core/widgets/tema.h"

#include <QEnterEvent>
#include <QPainter>

namespace tvx::shell {

BotonNav::BotonNav(const NavItem &item, Forma forma, bool actual, QWidget *padre)
    : QAbstractButton(padre), _item(item), _forma(forma), _actual(actual)
{
    setText(item.etiqueta);
    setIcon(icono(item.icono, item.color));
    setAccessibleName(item.etiqueta);
    setProperty("seccion", int(item.seccion));
    // Drawer rows are not checkable, and Qt ignores setChecked on them; their mark lives in
    // _actual, which is what paintEvent reads.
    setCheckable(forma != Forma::fila);
    setChecked(actual);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    if (forma == Forma::compacto) {
        // The compact form paints no label, so the tooltip supplies the name.
        setToolTip(item.etiqueta);
        setFixedSize(56, 40);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(forma == Forma::fila ? 46 : 42);
    }
    setFont(fuente(tema::textoNormal, actual ? QFont::Bold : QFont::Normal));
}

void BotonNav::establecerActual(bool actual)
{
    if (actual == _actual)
        return;
    _actual = actual;
    setChecked(actual && isCheckable());
    // The label's width does not change the rail's: the bold one is elided like any other.
    setFont(fuente(tema::textoNormal, actual ? QFont::Bold : QFont::Normal));
    update();
}

bool BotonNav::muestra(const NavItem &item, Forma forma) const
{
    // The current mark is left out of the comparison on purpose: a button that differs only in
    // that can be kept and updated.
    return forma == _forma && item.seccion == _item.seccion && item.etiqueta == _item.etiqueta &&
           item.icono == _item.icono && item.color == _item.color;
}

QSize BotonNav::sizeHint() const
{
    if (_forma == Forma::compacto)
        return QSize(56, 40);
    // Left margin, icon, gap, label and right margin: a label 80 pixels wide gives 16 + 22 + 14 +
    // 80 + 16 = 148.
    const int ancho = 16 + 22 + 14 + fontMetrics().horizontalAdvance(text()) + 16;
    return QSize(ancho, _forma == Forma::fila ? 46 : 42);
}

void BotonNav::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the height gives the rail forms a pill shape: a height of 42 leaves a box of 41 and a
    // radius of 20.5.
    const qreal radio = _forma == Forma::fila ? 12 : caja.height() / 2;
    QColor fondo = Qt::transparent;
    // The current mark wins over hover, so pointing at the current entry does not change its fill.
    if (_actual)
        fondo = colorConOpacidad(colores::primario, _forma == Forma::fila ? 0.10 : 0.18);
    else if (underMouse())
        fondo = colorConOpacidad(colores::blanco, 0.06);
    if (fondo.alpha() > 0) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(fondo);
        pintor.drawRoundedRect(caja, radio, radio);
    }
    if (hasFocus()) {
        pintor.setPen(QPen(colorConOpacidad(colores::primario, 0.7), 1.5));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawRoundedRect(caja.adjusted(1, 1, -1, -1), radio, radio);
    }

    const int lado = 22;
    const int xIcono = _forma == Forma::compacto ? (width() - lado) / 2 : 16;
    pintor.drawPixmap(xIcono, (height() - lado) / 2,
                      pixmapIcono(_item.icono, lado, _item.color, devicePixelRatioF()));
    if (_forma == Forma::compacto)
        return;
    const int xTexto = xIcono + lado + 14;
    // At a width of 200 the text starts at 52 and has 200 - 52 - 12 = 136 pixels; a longer label
    // ends in an ellipsis.
    const QRect area(xTexto, 0, width() - xTexto - 12, height());
    pintor.setFont(font());
    pintor.setPen(_item.color);
    pintor.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void BotonNav::enterEvent(QEnterEvent *evento)
{
    // The fill depends on underMouse(), so entering and leaving both need a repaint.
    update();
    QAbstractButton::enterEvent(evento);
}

void BotonNav::leaveEvent(QEvent *evento)
{
    update();
    QAbstractButton::leaveEvent(evento);
}

} // namespace tvx::shell
