#include "core/widgets/desplazable_al_contenido.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

namespace tvx {

namespace {

// Rows kept before it scrolls when there is little room.
constexpr int kAltoMinimo = 96;

int anchoBarra(const QScrollArea *area)
{
    return area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
}

} // namespace

DesplazableAlContenido::DesplazableAlContenido(QWidget *contenido, QWidget *parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(contenido);
    contenido->installEventFilter(this);
}

QSize DesplazableAlContenido::sizeHint() const
{
    const QWidget *contenido = widget();
    QSize hint = contenido->sizeHint();
    if (contenido->hasHeightForWidth()) {
        const int ancho = viewport()->width() > 0 ? viewport()->width() : hint.width();
        hint.setHeight(contenido->heightForWidth(ancho));
    }
    // Room for the bar, so that its coming never squeezes the content.
    return hint + QSize(anchoBarra(this), 0);
}

QSize DesplazableAlContenido::minimumSizeHint() const
{
    const int ancho = widget()->QWidget::minimumSizeHint().width();
    return QSize(ancho + anchoBarra(this), qMin(kAltoMinimo, sizeHint().height()));
}

bool DesplazableAlContenido::eventFilter(QObject *objeto, QEvent *evento)
{
    // The content changed its size: the layout around must ask this area again.
    if (objeto == widget() && evento->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(objeto, evento);
}

} // namespace tvx
