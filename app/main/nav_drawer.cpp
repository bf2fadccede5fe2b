/*
 * Lays a veil over the whole shell with a panel of section rows at its left edge. The owner fills
 * it through establecer and shows it with abrir; a chosen row closes the drawer and reports its
 * index through seleccionado. The drawer sits outside the shell's layouts, so it follows the
 * shell's size through an event filter.
 */
#include "main/nav_drawer.h"

#include "core/widgets/tema.h"
#include "core/widgets/utilidades_layout.h"
#include "main/pintura_shell.h"

#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx::shell {

NavDrawer::NavDrawer(QWidget *shell) : QWidget(shell)
{
    setObjectName(QStringLiteral("navDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    hide();
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("panelDrawer"));
    _panel->setAttribute(Qt::WA_StyledBackground, true);
    marcarPieza(_panel, "panelLateral");
    auto *columna = new QVBoxLayout(_panel);
    columna->setContentsMargins(12, 16, 12, 16);
    columna->setSpacing(2);
    _lista = new QVBoxLayout;
    _lista->setSpacing(2);
    columna->addLayout(_lista);
    columna->addStretch(1);
    shell->installEventFilter(this);
}

void NavDrawer::establecer(const QList<NavItem> &items, int indiceActual)
{
    // A section switch keeps the same rows: only the mark moves.
    const bool mismas = _filas.size() == items.size() &&
                        std::ranges::equal(_filas, items, [](BotonNav *fila, const NavItem &item) {
                            return fila->muestra(item, BotonNav::Forma::fila);
                        });
    if (mismas) {
        // An index that matches no row, such as -1, leaves them all unmarked.
        for (int i = 0; i < _filas.size(); ++i)
            _filas[i]->establecerActual(i == indiceActual);
        return;
    }
    vaciarLayout(_lista);
    _filas.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *fila = new BotonNav(items[i], BotonNav::Forma::fila, i == indiceActual, _panel);
        fila->setObjectName(QStringLiteral("filaDrawer"));
        // The captured index stays valid because a change in the order, number or look of the
        // items rebuilds the rows.
        connect(fila, &BotonNav::clicked, this, [this, i] {
            cerrar();
            emit seleccionado(i);
        });
        _lista->addWidget(fila);
        _filas << fila;
    }
}

void NavDrawer::abrir()
{
    // Resizes are ignored while hidden, so the geometry is refreshed before showing. raise() puts
    // the drawer above its siblings, and the focus lets it receive Escape.
    _colocar();
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void NavDrawer::cerrar()
{
    hide();
}

void NavDrawer::_colocar()
{
    QWidget *shell = parentWidget();
    setGeometry(shell->rect());
    // Keeps at least 56 pixels of backdrop to click when the shell is that wide: at 320 the panel
    // gets 264 or kAnchoPanel, whichever is smaller. Below 56 the inner qMax stops the width from
    // going negative.
    _panel->setGeometry(0, 0, qMin(kAnchoPanel, qMax(0, width() - 56)), height());
}

bool NavDrawer::eventFilter(QObject *objeto, QEvent *evento)
{
    // isHidden, not isVisible: opened before the shell was first shown, it must still follow.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize && !isHidden())
        _colocar();
    return QWidget::eventFilter(objeto, evento);
}

void NavDrawer::mousePressEvent(QMouseEvent *evento)
{
    // A click on the backdrop closes the drawer.
    if (!_panel->geometry().contains(evento->position().toPoint()))
        cerrar();
    QWidget::mousePressEvent(evento);
}

void NavDrawer::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Escape) {
        cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void NavDrawer::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    // fromRgba keeps the alpha of the colour, which the plain QRgb constructor of QColor would
    // drop. The panel is a child and paints afterwards, above the veil.
    pintor.fillRect(rect(), QColor::fromRgba(colores::veloModal));
}

} // namespace tvx::shell
