/*
 * Stacks header pieces, cards and the pager in one scrolled column. The pager's buttons go to
 * `_mover`, which changes the page index in `_lote` and calls the owner's `_redibujar`; new cards
 * and page figures come in through the `mostrar` and `mostrarPagina` calls, which end in
 * `_actualizarPaginacion`.
 */
#include "core/widgets/lista_paginada.h"

#include "core/widgets/control_paginacion.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/utilidades_layout.h"

#include <QVBoxLayout>

namespace tvx {

ListaPaginada::ListaPaginada(std::function<void()> redibujar, int espacio, QWidget *padre)
    : QScrollArea(padre), _redibujar(std::move(redibujar))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    // It draws nothing of its own: when the column grows or shrinks, only what moved is drawn.
    contenido->setAttribute(Qt::WA_StaticContents);
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 8, 0);
    columna->setSpacing(espacio);
    // Headers have a layout of their own, so emptying `_lista` for new cards leaves them in place.
    _encabezados = new QVBoxLayout;
    _encabezados->setSpacing(espacio);
    columna->addLayout(_encabezados);
    _lista = new QVBoxLayout;
    _lista->setSpacing(espacio);
    columna->addLayout(_lista);
    _paginacion = new ControlPaginacion(
        0, 0, 0, false, false, [this] { _mover(false); }, [this] { _mover(true); });
    columna->addWidget(_paginacion);
    columna->addStretch(1);
    setWidget(contenido);
}

void ListaPaginada::agregarEncabezado(QWidget *pieza)
{
    _encabezados->addWidget(pieza);
}

// The page index in `_lote` stays as it was, so a later list opens at that page, or at its last
// one if shorter.
void ListaPaginada::vaciar()
{
    _mostrar({}, 0, 0, 0, false, false);
}

void ListaPaginada::_mostrar(const QList<QWidget *> &tarjetas, int desde, int hasta, int total,
                             bool hayAnterior, bool haySiguiente)
{
    vaciarLayout(_lista);
    for (QWidget *tarjeta : tarjetas)
        _lista->addWidget(tarjeta);
    _actualizarPaginacion(desde, hasta, total, hayAnterior, haySiguiente);
}

void ListaPaginada::_actualizarPaginacion(int desde, int hasta, int total, bool hayAnterior,
                                          bool haySiguiente)
{
    _paginacion->actualizar(desde, hasta, total, hayAnterior, haySiguiente);
}

void ListaPaginada::_mover(bool adelante)
{
    // The index must move before the redraw, since `paginar` reads it: with 45 items, going on
    // from 21 to 40 gives 41 to 45.
    adelante ? _lote.avanzar() : _lote.retroceder();
    if (_redibujar)
        _redibujar();
    desplazarArriba(this);
}

} // namespace tvx
