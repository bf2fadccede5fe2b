#include "core/widgets/guardias_formulario.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

namespace tvx {

namespace {

// Room for the title bar and borders that the window system adds around a dialog.
constexpr int kMarcoAlto = 40;
constexpr int kMarcoAncho = 16;

QRect areaDisponible(const QWidget *contexto)
{
    const QScreen *pantalla = nullptr;
    if (contexto) {
        const QWidget *ventana = contexto->window();
        if (ventana->parentWidget())
            ventana = ventana->parentWidget()->window();
        pantalla = ventana->screen();
    }
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1280, 720);
}

// A control whose value a wheel would change; a scroll bar is meant to take the wheel.
bool cambiaConRueda(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QAbstractSlider *>(w);
}

QWidget *controlBajoRueda(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (cambiaConRueda(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool tieneFoco(const QWidget *control)
{
    const QWidget *foco = QApplication::focusWidget();
    return foco && (foco == control || control->isAncestorOf(foco));
}

bool esCampoDeTexto(const QWidget *w)
{
    if (const auto *linea = qobject_cast<const QLineEdit *>(w))
        return !linea->isReadOnly();
    if (const auto *texto = qobject_cast<const QPlainTextEdit *>(w))
        return !texto->isReadOnly();
    if (const auto *texto = qobject_cast<const QTextEdit *>(w))
        return !texto->isReadOnly();
    return false;
}

// A dialog opens with its first field ready for typing, unless it chose a field itself.
void enfocarPrimerCampo(QDialog *d)
{
    QPointer<QDialog> dialogo(d);
    QTimer::singleShot(0, d, [dialogo] {
        if (!dialogo || !dialogo->isVisible())
            return;
        if (QWidget *foco = dialogo->focusWidget(); foco && esCampoDeTexto(foco))
            return;
        for (QWidget *w = dialogo->nextInFocusChain(); w && w != dialogo;
             w = w->nextInFocusChain()) {
            if (w->window() == dialogo && esCampoDeTexto(w) && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    });
}

// The style sheet draws no focus frame: a button reached with Tab is marked, and the sheet rings
// it. A click leaves no ring behind.
void marcarFocoTeclado(QPushButton *boton, const QFocusEvent *evento)
{
    const bool conTeclado =
        evento->type() == QEvent::FocusIn &&
        (evento->reason() == Qt::TabFocusReason || evento->reason() == Qt::BacktabFocusReason);
    if (boton->property("tvxFocoTeclado").toBool() == conTeclado)
        return;
    boton->setProperty("tvxFocoTeclado", conTeclado);
    boton->style()->unpolish(boton);
    boton->style()->polish(boton);
    boton->update();
}

// The size the dialog asks for at `ancho` (its hint's width when none): its wrapped texts need
// their height at the width the dialog will have. A hint can be wider than that (a page of
// fixed width in a stack reports what its texts would like), and texts measured there get too
// few lines: the dialog would stop short of its last ones.
QSize tamanoDeseado(const QDialog *d, int ancho = -1)
{
    QSize hint = d->sizeHint();
    if (ancho > 0)
        hint.setWidth(ancho);
    const int tope = qMax(d->minimumWidth(), qMin(d->maximumWidth(), anchoMaximoDialogo(d)));
    hint.setWidth(qBound(d->minimumWidth(), hint.width(), tope));
    if (const QLayout *layout = d->layout(); layout && layout->hasHeightForWidth())
        hint.setHeight(layout->totalHeightForWidth(hint.width()));
    return hint.expandedTo(d->minimumSize());
}

class GuardiasFormulario : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::Polish:
            if (auto *w = qobject_cast<QWidget *>(objeto);
                w && cambiaConRueda(w) && w->focusPolicy() == Qt::WheelFocus)
                // The wheel must not hand a control the focus it then uses to take the wheel.
                w->setFocusPolicy(Qt::StrongFocus);
            if (auto *b = qobject_cast<QPushButton *>(objeto);
                b && !b->isDefault() && qobject_cast<QDialog *>(b->window()))
                // Enter runs the dialog's main action (its default button), never whichever
                // chip or "Cancelar" happens to be first or focused.
                b->setAutoDefault(false);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (evento->spontaneous() && _tragarClicTrasCierre(objeto, evento))
                return true;
            break;
        case QEvent::Hide:
            if (auto *d = qobject_cast<QDialog *>(objeto); d && d->isWindow()) {
                _cierre = d->frameGeometry();
                _desdeCierre.start();
            }
            break;
        case QEvent::Wheel:
            if (auto *w = qobject_cast<QWidget *>(objeto))
                return _desviarRueda(w, static_cast<QWheelEvent *>(evento));
            break;
        case QEvent::Show:
            if (auto *d = qobject_cast<QDialog *>(objeto); d && d->isWindow()) {
                // A click now is aimed at the new dialog, not at what the last one covered.
                _desdeCierre.invalidate();
                ajustarAlAbrir(d);
                enfocarPrimerCampo(d);
            }
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (auto *b = qobject_cast<QPushButton *>(objeto))
                marcarFocoTeclado(b, static_cast<QFocusEvent *>(evento));
            break;
        case QEvent::LayoutRequest:
            if (auto *d = qobject_cast<QDialog *>(objeto); d && d->isWindow() && d->isVisible())
                crecerLuego(d);
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The second click of a double click on a dialog's closing button would land on whatever
    // the dialog covered: it is dropped.
    bool _tragarClicTrasCierre(QObject *objeto, QEvent *evento)
    {
        if (!_desdeCierre.isValid() ||
            _desdeCierre.elapsed() > QGuiApplication::styleHints()->mouseDoubleClickInterval())
            return false;
        auto *w = qobject_cast<QWidget *>(objeto);
        const auto *raton = static_cast<QMouseEvent *>(evento);
        return w && _cierre.contains(raton->globalPosition().toPoint());
    }

    QRect _cierre;
    QElapsedTimer _desdeCierre;

    static bool _desviarRueda(QWidget *w, QWheelEvent *evento)
    {
        QWidget *control = controlBajoRueda(w);
        if (!control || tieneFoco(control))
            return false;
        // The form around the control scrolls as if the control were not there.
        for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
            auto *area = qobject_cast<QAbstractScrollArea *>(p);
            if (!area || !area->viewport()->isAncestorOf(control)) {
                if (p->isWindow())
                    break;
                continue;
            }
            QWheelEvent copia(area->viewport()->mapFromGlobal(evento->globalPosition()),
                              evento->globalPosition(), evento->pixelDelta(), evento->angleDelta(),
                              evento->buttons(), evento->modifiers(), evento->phase(),
                              evento->inverted(), evento->source(), evento->pointingDevice());
            QCoreApplication::sendEvent(area->viewport(), &copia);
            break;
        }
        evento->accept();
        return true;
    }

    static void ajustarAlAbrir(QDialog *d)
    {
        const QSize tope(anchoMaximoDialogo(d), altoMaximoDialogo(d));
        // Without a size of its own the dialog gets Qt's, two thirds of the screen at most.
        QSize tamano = d->testAttribute(Qt::WA_Resized) ? d->size() : tamanoDeseado(d);
        tamano = tamano.boundedTo(tope);
        if (tamano != d->size()) {
            const bool propio = d->testAttribute(Qt::WA_Resized);
            d->resize(tamano);
            d->setAttribute(Qt::WA_Resized, propio);
        }
    }

    static void crecerLuego(QDialog *d)
    {
        QPointer<QDialog> dialogo(d);
        QTimer::singleShot(0, d, [dialogo] {
            if (!dialogo || !dialogo->isVisible())
                return;
            // Only taller: a dialog that changed its width under the pointer would move its
            // buttons while the person types.
            const int alto =
                qMin(qMax(dialogo->height(), tamanoDeseado(dialogo, dialogo->width()).height()),
                     altoMaximoDialogo(dialogo));
            const QSize tamano(dialogo->width(), alto);
            if (tamano == dialogo->size())
                return;
            dialogo->resize(tamano);
            // Whatever grew stays on the screen.
            const QRect area = areaDisponible(dialogo);
            QRect marco = dialogo->geometry();
            if (marco.bottom() + kMarcoAlto / 2 > area.bottom())
                marco.moveBottom(area.bottom() - kMarcoAlto / 2);
            if (marco.top() - kMarcoAlto / 2 < area.top())
                marco.moveTop(area.top() + kMarcoAlto / 2);
            if (marco.topLeft() != dialogo->geometry().topLeft())
                dialogo->move(dialogo->pos() + marco.topLeft() - dialogo->geometry().topLeft());
        });
    }
};

} // namespace

void ajustarAlContenido(QDialog *dialogo)
{
    dialogo->resize(tamanoDeseado(dialogo).boundedTo(
        QSize(anchoMaximoDialogo(dialogo), altoMaximoDialogo(dialogo))));
}

int altoMaximoDialogo(const QWidget *contexto)
{
    return qMax(200, areaDisponible(contexto).height() - kMarcoAlto);
}

int anchoMaximoDialogo(const QWidget *contexto)
{
    return qMax(240, areaDisponible(contexto).width() - kMarcoAncho);
}

void instalarGuardiasFormulario(QApplication &aplicacion)
{
    const QString nombre = QStringLiteral("tvxGuardiasFormulario");
    if (aplicacion.findChild<QObject *>(nombre, Qt::FindDirectChildrenOnly))
        return;
    auto *guardias = new GuardiasFormulario(&aplicacion);
    guardias->setObjectName(nombre);
    aplicacion.installEventFilter(guardias);
}

} // namespace tvx
