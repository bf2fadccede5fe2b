// How many of each line's unsold units a conversion sells now. It sends nothing.
#pragma once

#include "core/models/cotizacion.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tvx {

struct ItemConversion
{
    QString idDetalleCot;
    qint64 cantidad = 0;
    double precioUnitario = 0;
};

// The lines with units still to sell, in the quote's order, each at all its pending units.
QList<ItemConversion> lineasPendientes(const Cotizacion &cotizacion);
// What the chosen units cost, rounded to the centavo: the total the payment must cover.
qint64 centavosACobrar(const QList<ItemConversion> &items);

class DialogoConvertir : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoConvertir(const Cotizacion &cotizacion, QWidget *padre = nullptr);

    int filas() const { return int(_items.size()); }
    qint64 cantidad(int fila) const { return _items.at(fila).cantidad; }
    QString textoPendiente(int fila) const;
    QPushButton *botonMenos(int fila) const { return _menos.at(fila); }
    QPushButton *botonMas(int fila) const { return _mas.at(fila); }
    QPushButton *botonConvertir() const { return _convertir; }
    // The lines to sell (chosen quantity above 0), once "Convertir" was pressed.
    std::optional<QList<ItemConversion>> resultado() const { return _resultado; }

    static QCoro::Task<std::optional<QList<ItemConversion>>> pedir(QWidget *padre,
                                                                  Cotizacion cotizacion);

private:
    void _cambiar(int fila, qint64 delta);

    QList<ItemConversion> _items;
    QList<qint64> _pendientes;
    QList<QLabel *> _cantidades;
    QList<QLabel *> _textosPendiente;
    QList<QPushButton *> _menos;
    QList<QPushButton *> _mas;
    QPushButton *_convertir;
    std::optional<QList<ItemConversion>> _resultado;
};

} // namespace tvx
