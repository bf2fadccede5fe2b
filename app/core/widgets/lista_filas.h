// A long list drawn with a handful of row widgets: only the rows in view exist, and each is bound
// again to the item it shows as the list scrolls, so thousands of items cost what one screenful
// does. Rows share one height. The owner makes an empty row (`crear`) and fills one for an item
// (`enlazar`); a row's buttons find their item with `indiceDe` when clicked.
#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

namespace tvx {

class ListaFilas : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using Crear = std::function<QWidget *(QWidget *padre)>;
    using Enlazar = std::function<void(QWidget *fila, qsizetype indice)>;

    ListaFilas(int altoFila, Crear crear, Enlazar enlazar, int espacio = 8,
               QWidget *padre = nullptr);

    // A new item count: the rows in view are filled again, the position kept where it still fits.
    void establecerCantidad(qsizetype cantidad);
    qsizetype cantidad() const { return _cantidad; }
    // The items changed in place: the rows in view are filled again.
    void refrescar();
    // Scrolls until item `indice` is in view.
    void mostrarIndice(qsizetype indice);

    // The item shown by `widget` or by the row that holds it; -1 when none.
    qsizetype indiceDe(const QWidget *widget) const;
    // The row showing item `indice`, when it is in view.
    QWidget *filaDe(qsizetype indice) const;
    // The rows in view, from the top.
    QList<QWidget *> filasVisibles() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *evento) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void _colocar(bool rellenar);
    int _paso() const { return _altoFila + _espacio; }

    int _altoFila;
    int _espacio;
    Crear _crear;
    Enlazar _enlazar;
    qsizetype _cantidad = 0;
    // The pool; _indices says which item each row shows (-1: none).
    QList<QWidget *> _filas;
    QList<qsizetype> _indices;
};

} // namespace tvx
