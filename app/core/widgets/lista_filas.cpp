/*
 * Keeps a pool of reusable row widgets placed over a scroll range worked out from the item count.
 * Count changes, refreshes, resizes and scrolls all end in `_colocar`: the first two bind all rows
 * in view again, the others only rows whose item has just come into view. `_filas` and `_indices`
 * run in parallel, and the lookups read them as the last placement left them.
 */
#include "core/widgets/lista_filas.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace tvx {

ListaFilas::ListaFilas(int altoFila, Crear crear, Enlazar enlazar, int espacio, QWidget *padre)
    : QAbstractScrollArea(padre), _altoFila(std::max(1, altoFila)), _espacio(std::max(0, espacio)),
      _crear(std::move(crear)), _enlazar(std::move(enlazar))
{
    setFrameShape(QFrame::NoFrame);
    // The rows are the cards: between them the page shows through.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(std::max(20, _paso() / 3));
}

void ListaFilas::establecerCantidad(qsizetype cantidad)
{
    _cantidad = std::max<qsizetype>(0, cantidad);
    _colocar(true);
}

void ListaFilas::refrescar()
{
    _colocar(true);
}

void ListaFilas::mostrarIndice(qsizetype indice)
{
    if (indice < 0 || indice >= _cantidad)
        return;
    const qint64 arriba = qint64(indice) * _paso();
    // The scroll value that puts the row's bottom on the viewport's bottom edge: with rows of 50,
    // gaps of 8 and a height of 200, item 9 gives 522 + 50 - 200 = 372.
    const qint64 abajo = arriba + _altoFila - viewport()->height();
    QScrollBar *barra = verticalScrollBar();
    if (arriba < barra->value())
        barra->setValue(int(arriba));
    else if (abajo > barra->value())
        barra->setValue(int(std::min<qint64>(abajo, barra->maximum())));
}

qsizetype ListaFilas::indiceDe(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const qsizetype i = _filas.indexOf(const_cast<QWidget *>(w));
        if (i >= 0)
            return _indices.at(i);
        if (w == this)
            break;
    }
    return -1;
}

QWidget *ListaFilas::filaDe(qsizetype indice) const
{
    // Idle rows hold -1 in `_indices`, so searching for a negative index would return a hidden
    // row.
    const qsizetype i = indice < 0 ? -1 : _indices.indexOf(indice);
    return i >= 0 ? _filas.at(i) : nullptr;
}

QList<QWidget *> ListaFilas::filasVisibles() const
{
    QList<std::pair<qsizetype, QWidget *>> visibles;
    for (qsizetype i = 0; i < _filas.size(); ++i)
        if (_indices.at(i) >= 0)
            visibles.append({_indices.at(i), _filas.at(i)});
    // Reused rows sit in the pool in no item order, so they are sorted by the item they show.
    std::sort(visibles.begin(), visibles.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> filas;
    for (const auto &[indice, fila] : visibles)
        filas.append(fila);
    return filas;
}

QSize ListaFilas::sizeHint() const
{
    // A few rows' worth: the page's layout gives it the rest of the height.
    return {QAbstractScrollArea::sizeHint().width(), _paso() * 4};
}

void ListaFilas::resizeEvent(QResizeEvent *evento)
{
    QAbstractScrollArea::resizeEvent(evento);
    _colocar(false);
}

void ListaFilas::scrollContentsBy(int, int)
{
    _colocar(false);
}

void ListaFilas::_colocar(bool rellenar)
{
    const int alto = viewport()->height();
    // The last row has no gap after it: 10 rows of 50 with gaps of 8 take 10 * 58 - 8 = 572
    // pixels.
    const qint64 total = _cantidad > 0 ? qint64(_cantidad) * _paso() - _espacio : 0;
    QScrollBar *barra = verticalScrollBar();
    // Setting the range may move the value, which calls back here: the last call places rows.
    {
        const QSignalBlocker bloqueo(barra);
        barra->setPageStep(std::max(1, alto));
        barra->setRange(0, int(std::clamp<qint64>(total - alto, 0, INT_MAX)));
    }
    // With a step of 58, rows of 50 and a height of 200, a value of 52 falls in the first gap, so
    // `primero` is 1 and `enVista` is 251 / 58 - 1 + 1 = 4: items 1 to 4.
    const int desplazado = barra->value();
    // A row scrolled past up to its gap is out of view.
    const qsizetype primero = desplazado / _paso() + (desplazado % _paso() >= _altoFila ? 1 : 0);
    // Every row that shows at least one pixel, the gap below one aside.
    const qsizetype enVista = std::max(0, desplazado + alto - 1) / _paso() - primero + 1;

    // The pool only grows, and holds at least as many rows as there are items to place, so the
    // search for free rows below cannot run off its end.
    while (_filas.size() < std::min<qsizetype>(enVista, _cantidad)) {
        QWidget *fila = _crear(viewport());
        fila->setParent(viewport());
        _filas.append(fila);
        _indices.append(-1);
    }

    // A row keeps its item while that item stays in view, so scrolling binds only the new ones.
    QList<bool> usada(_filas.size(), false);
    QList<qsizetype> pendientes;
    for (qsizetype k = 0; k < enVista; ++k) {
        const qsizetype indice = primero + k;
        if (indice >= _cantidad)
            break;
        const qsizetype i = rellenar ? -1 : _indices.indexOf(indice);
        if (i >= 0 && !usada.at(i))
            usada[i] = true;
        else
            pendientes.append(indice);
    }
    qsizetype libre = 0;
    for (const qsizetype indice : std::as_const(pendientes)) {
        while (usada.at(libre))
            ++libre;
        usada[libre] = true;
        // Set before binding, so `indiceDe` already answers for this row inside the callback.
        _indices[libre] = indice;
        _enlazar(_filas.at(libre), indice);
    }
    const int ancho = viewport()->width();
    for (qsizetype i = 0; i < _filas.size(); ++i) {
        QWidget *fila = _filas.at(i);
        if (!usada.at(i)) {
            // A hidden row must forget its item, or `filaDe` and `filasVisibles` would still
            // report it.
            _indices[i] = -1;
            fila->hide();
            continue;
        }
        fila->setGeometry(0, int(qint64(_indices.at(i)) * _paso() - desplazado), ancho, _altoFila);
        fila->show();
    }
}

} // namespace tvx
