#include "core/widgets/cuerpo_dialogo.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tvx {

namespace {

// The body's content is never laid out shorter than it asks: past the screen it scrolls
// instead of squeezing its fields (a text box cut to a strip hides what was typed).
class ContenidoDialogo : public QWidget
{
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override
    {
        const QSize minimo = QWidget::minimumSizeHint();
        return QSize(minimo.width(), qMax(minimo.height(), sizeHint().height()));
    }
};

} // namespace

CuerpoDialogo::CuerpoDialogo(QWidget *parent) : DesplazableAlContenido(new ContenidoDialogo, parent)
{
    setObjectName(QStringLiteral("cuerpoDialogo"));
    widget()->setObjectName(QStringLiteral("contenidoDialogo"));
    _columna = new QVBoxLayout(widget());
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(16);
}

void llevarALaVista(QWidget *widget)
{
    if (!widget)
        return;
    QPointer<QWidget> objetivo(widget);
    const auto desplazar = [objetivo] {
        if (!objetivo || !objetivo->isVisible())
            return;
        for (QWidget *w = objetivo->parentWidget(); w; w = w->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(w);
            if (area && area->widget() && area->widget()->isAncestorOf(objetivo))
                area->ensureWidgetVisible(objetivo, 0, 8);
            if (w->isWindow())
                break;
        }
    };
    // Two turns: the first lets the layouts and the scroll areas place the new content.
    QTimer::singleShot(0, widget, [objetivo, desplazar] {
        if (objetivo)
            QTimer::singleShot(0, objetivo, desplazar);
    });
}

} // namespace tvx
