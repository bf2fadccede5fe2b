/*
 * Keeps a tab bar and one visible content widget in step. A click, a shortcut or mostrarPestana()
 * changes the bar's current tab, its signal leads to construir(), and that retires the old
 * content, installs the new one and emits pestanaMostrada(). The bar, _fabricas and _vivas share
 * one index per tab, so they must grow together. Floating pieces stay outside the layouts and are
 * placed by hand whenever the geometry or their visibility changes.
 */
#include "core/widgets/pestanas_frescas.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tvx {

PestanasFrescas::PestanasFrescas(QWidget *padre) : QWidget(padre)
{
    _columna = new QVBoxLayout(this);
    _columna->setContentsMargins(0, 0, 0, 0);
    _columna->setSpacing(8);
    _barra = new QTabBar(this);
    _barra->setObjectName(QStringLiteral("barraPestanas"));
    _barra->setExpanding(false);
    _barra->setDrawBase(true);
    _columna->addWidget(_barra);
    _zona = new QVBoxLayout();
    _zona->setContentsMargins(0, 0, 0, 0);
    _columna->addLayout(_zona, 1);

    connect(_barra, &QTabBar::currentChanged, this, [this](int indice) {
        // An index of -1 means that the bar has no current tab, so there is nothing to build.
        if (!_cambiando && indice >= 0)
            construir(indice);
    });
    auto mover = [this](int paso) {
        if (_fabricas.isEmpty())
            return;
        const int n = _fabricas.size();
        // Adding n keeps the value from going negative before the remainder: with 3 tabs, going
        // back from 0 gives (0 - 1 + 3) % 3 = 2, the last tab.
        mostrarPestana(((_actual < 0 ? 0 : _actual) + paso + n) % n);
    };
    auto *siguiente = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    siguiente->setContext(Qt::WidgetWithChildrenShortcut);
    connect(siguiente, &QShortcut::activated, this, [mover] { mover(1); });
    // With Shift held, Qt reports the Tab key as Backtab.
    auto *anterior = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    anterior->setContext(Qt::WidgetWithChildrenShortcut);
    connect(anterior, &QShortcut::activated, this, [mover] { mover(-1); });
}

int PestanasFrescas::agregar(const QString &titulo, const QIcon &icono)
{
    // addTab() emits currentChanged for the first tab while its entry in _fabricas and _vivas does
    // not exist yet, so building from that signal would read past the end of both lists.
    _cambiando = true; // the first tab added becomes current without being built yet
    const int indice = icono.isNull() ? _barra->addTab(titulo) : _barra->addTab(icono, titulo);
    _cambiando = false;
    return indice;
}

int PestanasFrescas::agregarPestana(const QString &titulo, Fabrica fabrica, const QIcon &icono)
{
    const int indice = agregar(titulo, icono);
    _fabricas.append(std::move(fabrica));
    _vivas.append(nullptr);
    // Only the first tab is built at once, after both lists have its entry; later ones wait until
    // they are shown.
    if (_actual < 0)
        construir(indice);
    return indice;
}

int PestanasFrescas::agregarPestanaViva(const QString &titulo, QWidget *pagina, const QIcon &icono)
{
    const int indice = agregar(titulo, icono);
    pagina->setParent(this);
    pagina->hide();
    _zona->addWidget(pagina, 1);
    // An empty factory holds this tab's place, so that later tabs keep the same index in both
    // lists.
    _fabricas.append(nullptr);
    _vivas.append(pagina);
    if (_actual < 0)
        construir(indice);
    return indice;
}

void PestanasFrescas::agregarSobreContenido(QWidget *pieza)
{
    pieza->setParent(this);
    // Placement skips hidden pieces, so the filter watches for the moment one is shown to place it
    // then.
    pieza->installEventFilter(this);
    _sobre.append(pieza);
    colocarSobreContenido();
}

bool PestanasFrescas::event(QEvent *evento)
{
    const bool hecho = QWidget::event(evento);
    // A piece's new text asks its parent for a new layout; a new size or tab moves the room.
    if (evento->type() == QEvent::LayoutRequest || evento->type() == QEvent::Resize)
        colocarSobreContenido();
    return hecho;
}

bool PestanasFrescas::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::Show && _sobre.contains(objeto))
        colocarSobreContenido();
    return QWidget::eventFilter(objeto, evento);
}

void PestanasFrescas::colocarSobreContenido()
{
    constexpr int separacion = 16;
    constexpr int anchoMinimo = 320;
    const QRect ultima = _barra->count() ? _barra->tabRect(_barra->count() - 1) : QRect();
    int x = _barra->x() + ultima.right() + 1 + separacion;
    int y = _barra->y();
    // With the bar at 0 and the last tab ending at pixel 299, x is 299 + 1 + 16 = 316. A width of
    // 700 leaves 384 and the piece stays in the row; a width of 600 leaves 284, under the minimum,
    // so it moves below the bar at full width.
    if (width() - x < anchoMinimo) {
        x = 0;
        y = _barra->geometry().bottom() + 1;
    }
    const int ancho = width() - x;
    for (const QPointer<QWidget> &pieza : std::as_const(_sobre)) {
        if (!pieza || pieza->isHidden())
            continue;
        const int alto = std::max(pieza->hasHeightForWidth() ? pieza->heightForWidth(ancho)
                                                             : pieza->sizeHint().height(),
                                  _barra->height());
        pieza->setGeometry(x, y, ancho, alto);
        pieza->raise();
        // Several visible pieces stack downwards in the order they were added, 4 pixels apart.
        y += alto + 4;
    }
}

void PestanasFrescas::mostrarPestana(int indice)
{
    if (indice < 0 || indice >= _fabricas.size())
        return;
    if (_barra->currentIndex() != indice) {
        _barra->setCurrentIndex(indice); // builds through currentChanged
        return;
    }
    // The bar emits nothing when its index does not change, so showing the current tab again has
    // to build directly.
    construir(indice);
}

void PestanasFrescas::construir(int indice)
{
    // A live page is hidden but stays in the layout, ready for its next visit; other content is
    // taken out and destroyed.
    if (_contenido && _actual >= 0 && _vivas.at(_actual) == _contenido) {
        _contenido->hide();
    } else if (_contenido) {
        // Deleted later: the old content may be the sender of what led here.
        _zona->removeWidget(_contenido);
        _contenido->hide();
        _contenido->deleteLater();
    }
    _actual = indice;
    if (QWidget *viva = _vivas.at(indice)) {
        _contenido = viva;
        viva->show();
        emit pestanaMostrada(indice, viva);
        return;
    }
    // A factory may return null: the tab is then empty and the signal carries a null widget.
    _contenido = _fabricas.at(indice)();
    if (_contenido) {
        _contenido->setParent(this);
        _zona->addWidget(_contenido, 1);
        _contenido->show();
    }
    emit pestanaMostrada(indice, _contenido);
}

} // namespace tvx
