#include "core/widgets/utilidades_layout.h"

#include <QPointer>

namespace tvx {

void vaciarLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        } else if (QLayout *interno = item->layout()) {
            vaciarLayout(interno);
        }
        delete item;
    }
}

namespace {

// What a fold disabled, given back when the list unfolds.
class Plegado : public QObject
{
public:
    explicit Plegado(QObject *padre) : QObject(padre) { setObjectName(nombre()); }
    static QString nombre() { return QStringLiteral("tvx-plegado"); }
    QList<QPointer<QWidget>> desactivados;
};

} // namespace

void plegar(QWidget *lista, bool plegada)
{
    if (estaPlegada(lista) == plegada)
        return;
    lista->setMaximumHeight(plegada ? 0 : QWIDGETSIZE_MAX);
    // With no height nothing in it takes a click; what Tab reaches is disabled, and only that:
    // disabling the list would send the change to every piece of every card.
    auto *plegado = dynamic_cast<Plegado *>(
        lista->findChild<QObject *>(Plegado::nombre(), Qt::FindDirectChildrenOnly));
    if (!plegada) {
        if (plegado) {
            for (const QPointer<QWidget> &pieza : std::as_const(plegado->desactivados))
                if (pieza)
                    pieza->setEnabled(true);
            plegado->desactivados.clear();
        }
        return;
    }
    if (!plegado)
        plegado = new Plegado(lista);
    for (QWidget *pieza : lista->findChildren<QWidget *>())
        if ((pieza->focusPolicy() & Qt::TabFocus) && !pieza->testAttribute(Qt::WA_ForceDisabled)) {
            pieza->setEnabled(false);
            plegado->desactivados.append(pieza);
        }
}

bool estaPlegada(const QWidget *lista)
{
    // Its own height, not whether it is enabled: a disabled page disables it too.
    return lista->maximumHeight() == 0;
}

} // namespace tvx
