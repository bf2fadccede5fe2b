#include "core/widgets/columna_por_tandas.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace tvx {

namespace {
// How near the end, in pixels, the next batch is built: before the person gets there.
constexpr int kAntesDelFinal = 300;
} // namespace

ColumnaPorTandas::ColumnaPorTandas(QAbstractScrollArea *area, int tanda, QObject *padre)
    : QObject(padre), _area(area), _tanda(std::max(1, tanda)), _turno(new QTimer(this))
{
    // One step put off at a time: a show, a resize and a batch that ran out of time in the same
    // turn ask for one step on the next, not three. It waits as a timer, behind the timers
    // already due (the fade, a spinner), where a posted event would run before them.
    _turno->setSingleShot(true);
    _turno->setInterval(0);
    connect(_turno, &QTimer::timeout, this, [this] {
        if (_debidas > 0)
            construirTanda();
        else
            _alDesplazar();
    });
    QScrollBar *barra = area->verticalScrollBar();
    connect(barra, &QScrollBar::valueChanged, this, &ColumnaPorTandas::_alDesplazar);
    connect(barra, &QScrollBar::rangeChanged, this, &ColumnaPorTandas::_alDesplazar);
    _vistaObservada = area;
    area->installEventFilter(this);
}

void ColumnaPorTandas::mostrar(QVBoxLayout *columna, qsizetype cantidad, Crear crear)
{
    _columna = columna;
    _cantidad = std::max<qsizetype>(0, cantidad);
    _construidas = 0;
    _debidas = 0;
    _crear = std::move(crear);
    construirTanda();
}

void ColumnaPorTandas::detener()
{
    _columna = nullptr;
    _cantidad = 0;
    _construidas = 0;
    _debidas = 0;
    _crear = nullptr;
    _turno->stop();
}

void ColumnaPorTandas::construirTanda()
{
    if (!_columna || !_crear)
        return;
    if (_debidas == 0)
        _debidas = _tanda;
    QElapsedTimer reloj;
    reloj.start();
    while (_debidas > 0 && _construidas < _cantidad) {
        _columna->addWidget(_crear(_construidas));
        ++_construidas;
        --_debidas;
        if (_presupuesto && reloj.nsecsElapsed() >= qint64(_presupuesto->count()) * 1000000)
            break;
    }
    if (_construidas >= _cantidad)
        _debidas = 0;
    if (_debidas > 0) {
        _turno->start();
        return;
    }
    // A batch that leaves the view short of rows changes no scroll range: the next turn looks
    // again, once the batch is laid out, so a tall view fills a batch per turn.
    if (_construidas < _cantidad && _area && _area->isVisible())
        _turno->start();
}

bool ColumnaPorTandas::eventFilter(QObject *objeto, QEvent *evento)
{
    // Shown or made taller, the view may be short of rows without its scroll range changing.
    if (objeto == _vistaObservada &&
        (evento->type() == QEvent::Show || evento->type() == QEvent::Resize))
        _turno->start();
    return QObject::eventFilter(objeto, evento);
}

void ColumnaPorTandas::completarTanda()
{
    if (_debidas == 0)
        return;
    const auto presupuesto = std::exchange(_presupuesto, std::nullopt);
    construirTanda();
    _presupuesto = presupuesto;
}

void ColumnaPorTandas::_alDesplazar()
{
    if (!_area || _construidas >= _cantidad)
        return;
    const QScrollBar *barra = _area->verticalScrollBar();
    if (barra->value() >= barra->maximum() - kAntesDelFinal)
        construirTanda();
}

} // namespace tvx
