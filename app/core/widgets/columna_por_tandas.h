// A long column of rows inside a page's own scroll area, built a batch at a time as the view nears
// its end: a list of thousands opens at once and costs what has been scrolled through, while each
// row stays the page's own widget (its look and its buttons unchanged). For a list that lives in
// its own box with rows of one height, ListaFilas builds only the rows in view.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractScrollArea;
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
    // Builds the next batch now, if rows are left.
    void construirTanda();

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
    Crear _crear;
};

} // namespace tvx
