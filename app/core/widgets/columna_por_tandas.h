// A long column of rows inside a page's own scroll area, built a batch at a time as the view nears
// its end: a list of thousands opens at once and costs what has been scrolled through, while each
// row stays the page's own widget (its look and its buttons unchanged). For a list that lives in
// its own box with rows of one height, ListaFilas builds only the rows in view.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QAbstractScrollArea;
class QTimer;
class QVBoxLayout;

namespace tvx {

class ColumnaPorTandas : public QObject
{
    Q_OBJECT
public:
    using Crear = std::function<QWidget *(qsizetype indice)>;

    // Rows go into `columna`; `area` is the scroll area that holds it.
    ColumnaPorTandas(QAbstractScrollArea *area, int tanda = 40, QObject *padre = nullptr);

    // Starts a new list of `cantidad` rows in `columna` (which the owner has emptied) and builds
    // its first batch; `crear` makes row `indice`.
    void mostrar(QVBoxLayout *columna, qsizetype cantidad, Crear crear);
    // Nothing more is built (the owner is about to empty the column).
    void detener();
    qsizetype construidas() const { return _construidas; }
    qsizetype cantidad() const { return _cantidad; }
    // Builds the next batch now, if rows are left. With a time budget a batch that runs out of
    // it stops (after one row at least) and builds the rest of its rows on the next turns, so
    // costly rows never hold the window for long.
    void construirTanda();
    // The rest of a batch that ran out of time, now (for tests and tools that read the rows).
    void completarTanda();
    void establecerPresupuesto(std::chrono::milliseconds presupuesto)
    {
        _presupuesto = presupuesto;
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void _alDesplazar();

    QPointer<QAbstractScrollArea> _area;
    // The watched view, only to recognise its events: while it is being destroyed it is no longer
    // a scroll area, and reading `_area` then would cast it as one.
    const QObject *_vistaObservada = nullptr;
    int _tanda;
    QPointer<QVBoxLayout> _columna;
    qsizetype _cantidad = 0;
    qsizetype _construidas = 0;
    // Rows still owed to a batch that ran out of time.
    qsizetype _debidas = 0;
    std::optional<std::chrono::milliseconds> _presupuesto;
    Crear _crear;
    // The next step on a later turn: the rest of a batch, or a look at the view.
    QTimer *_turno;
};

} // namespace tvx
