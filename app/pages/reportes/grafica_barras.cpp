/*
 * Draws one bar per day of income and answers a hover with that day's figure. The constructor
 * takes the days and finds the highest income, which altoBarra uses as the scale for the bar
 * heights. rectBarra turns an index into a rectangle from the current width, and painting and the
 * tooltip both use it, so the bars drawn and the areas that respond to the pointer stay aligned.
 * The days don't change after construction, so a new report needs a new widget.
 */
#include "pages/reportes/grafica_barras.h"

#include "core/utils/formato.h"
#include "core/widgets/tema.h"
#include "pages/reportes/formato_reportes.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

constexpr double kHueco = 2;
constexpr double kHuecoValor = 4;
constexpr double kHuecoEtiqueta = 6;
constexpr double kRadio = 4;

QFont fuenteGrafica()
{
    return fuente(10);
}

} // namespace

GraficaBarras::GraficaBarras(QList<UtilidadDia> dias, QWidget *padre)
    : QWidget(padre), _dias(std::move(dias))
{
    setObjectName(u"graficaBarras"_s);
    // _escala starts at 0, so it stays 0 when no day has positive income; altoBarra relies on this
    // to avoid a division by zero.
    for (const UtilidadDia &d : std::as_const(_dias))
        _escala = std::max(_escala, d.ingresos);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(_dias.isEmpty() ? 0 : altoFila);
    setVisible(!_dias.isEmpty());
}

QSize GraficaBarras::sizeHint() const
{
    return {300, _dias.isEmpty() ? 0 : altoFila};
}

QSize GraficaBarras::minimumSizeHint() const
{
    return {0, _dias.isEmpty() ? 0 : altoFila};
}

QString GraficaBarras::textoValor(double ingresos)
{
    // The test uses the unrounded income, so 999.6 takes the lower branch; 12,480 gives 12.48 and
    // so "12.5k".
    if (ingresos >= 1000)
        return QString::number(ingresos / 1000, 'f', 1) + u"k"_s;
    return QString::number(std::round(ingresos), 'f', 0);
}

double GraficaBarras::altoBarra(int indice) const
{
    // With a highest income of 2,000, a day of 500 gives 0.25 and a 25 px bar; a day of 0 is
    // raised to 0.02, a 2 px stub that keeps the day visible.
    const double fraccion = _escala > 0 ? _dias[indice].ingresos / _escala : 0;
    return std::clamp(fraccion, 0.02, 1.0) * altoMaximoBarra;
}

QRectF GraficaBarras::rectBarra(int indice) const
{
    const double ancho = double(width()) / std::max<qsizetype>(1, _dias.size());
    double base = altoFila;
    // The labels take their room from the bottom of the row, so the bars' base rises by the text
    // height plus the gap. Without labels the bars stand on the widget's lower edge.
    if (conEtiquetas())
        base -= kHuecoEtiqueta + QFontMetricsF(fuenteGrafica()).height();
    const double alto = altoBarra(indice);
    // Columns narrower than 4 px would give a negative width once both gaps are taken off, hence
    // the floor of 0.
    return {indice * ancho + kHueco, base - alto, std::max(0.0, ancho - 2 * kHueco), alto};
}

int GraficaBarras::columnaEn(int x) const
{
    if (_dias.isEmpty() || x < 0 || x >= width())
        return -1;
    const double ancho = double(width()) / _dias.size();
    // With 7 days over 300 px a column is about 42.86 px, so x = 299 gives 6.97 and column 6. The
    // min keeps a rounding error at the right edge from going past the last day.
    return std::min(int(x / ancho), int(_dias.size()) - 1);
}

QString GraficaBarras::textoAyuda(int indice) const
{
    return fechaCortaReporte(_dias[indice].fecha) + u": "_s +
           formatearMoneda(_dias[indice].ingresos);
}

void GraficaBarras::paintEvent(QPaintEvent *)
{
    if (_dias.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(fuenteGrafica());
    const QFontMetricsF medidas(p.font());
    const QColor primario(colores::primario);
    for (int i = 0; i < _dias.size(); ++i) {
        const UtilidadDia &d = _dias[i];
        const QRectF barra = rectBarra(i);
        const bool conIngreso = d.ingresos > 0;
        QPainterPath forma;
        // The radius may not exceed half the width or the full height, or the curves would cross:
        // a 2 px stub gets a radius of 2 instead of 4.
        const double r = std::min({kRadio, barra.width() / 2, barra.height()});
        forma.moveTo(barra.bottomLeft());
        forma.lineTo(barra.left(), barra.top() + r);
        forma.quadTo(barra.topLeft(), {barra.left() + r, barra.top()});
        forma.lineTo(barra.right() - r, barra.top());
        forma.quadTo(barra.topRight(), {barra.right(), barra.top() + r});
        forma.lineTo(barra.bottomRight());
        forma.closeSubpath();
        QColor color = primario;
        color.setAlphaF(conIngreso ? 0.85 : 0.15);
        p.fillPath(forma, color);

        // The text gets the full column, gaps included, because a bar can be narrower than its
        // value or label.
        const QRectF columna(barra.left() - kHueco, 0, barra.width() + 2 * kHueco, altoFila);
        p.setPen(QColor(colores::textoSecundario));
        if (conIngreso) {
            const QRectF valor(columna.left(), barra.top() - kHuecoValor - medidas.height(),
                               columna.width(), medidas.height());
            p.drawText(valor, Qt::AlignHCenter | Qt::AlignBottom, textoValor(d.ingresos));
        }
        if (conEtiquetas()) {
            const QRectF etiqueta(columna.left(), barra.bottom() + kHuecoEtiqueta, columna.width(),
                                  medidas.height());
            p.drawText(etiqueta, Qt::AlignHCenter | Qt::AlignTop, d.fecha.toString(u"d/M"_s));
        }
    }
}

bool GraficaBarras::event(QEvent *evento)
{
    if (evento->type() == QEvent::ToolTip) {
        auto *ayuda = static_cast<QHelpEvent *>(evento);
        const int i = columnaEn(ayuda->pos().x());
        // The gaps beside the bar count as part of it, but the empty space above it doesn't:
        // hovering there hides the tooltip.
        if (i >= 0 && rectBarra(i).adjusted(-kHueco, 0, kHueco, 0).contains(ayuda->pos()))
            QToolTip::showText(ayuda->globalPos(), textoAyuda(i), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(evento);
}

} // namespace tvx
