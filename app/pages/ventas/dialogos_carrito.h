// The cart's dialogs: typed quantity and manual price.
#pragma once

#include "core/models/cliente.h"

#include <QDialog>
#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tvx {

// "Aplicar" closes only on a whole number above 0; anything else leaves the dialog open.
class DialogoCantidad : public QDialog
{
    Q_OBJECT
public:
    DialogoCantidad(const QString &nombreProducto, qint64 cantidadActual, QWidget *padre = nullptr);
    QLineEdit *campo() const { return _campo; }
    QPushButton *botonAplicar() const { return _aplicar; }
    std::optional<qint64> cantidad() const { return _cantidad; }

    // The quantity chosen, or nothing when the dialog was closed without one.
    static QCoro::Task<std::optional<qint64>> pedir(QWidget *padre, QString nombreProducto,
                                                    qint64 cantidadActual);

private:
    void _intentarAplicar();
    QLineEdit *_campo;
    QPushButton *_aplicar;
    QLabel *_error = nullptr;
    std::optional<qint64> _cantidad;
};

// A unit price typed by the cashier: 0 or more, "," or "." as the decimal point.
class DialogoPrecioManual : public QDialog
{
    Q_OBJECT
public:
    struct Resultado
    {
        // Nothing: the manual price is removed and list and level price the line again.
        std::optional<double> precio;
    };

    DialogoPrecioManual(const QString &nombreProducto, double precioLista, double precioActual,
                        bool tienePrecioManual, QWidget *padre = nullptr);
    QLineEdit *campo() const { return _campo; }
    QPushButton *botonAplicar() const { return _aplicar; }
    QPushButton *botonQuitar() const { return _quitar; }
    std::optional<Resultado> resultado() const { return _resultado; }

    // Nothing when closed without a change.
    static QCoro::Task<std::optional<Resultado>> pedir(QWidget *padre, QString nombreProducto,
                                                       double precioLista, double precioActual,
                                                       bool tienePrecioManual);

private:
    QLineEdit *_campo;
    QPushButton *_aplicar;
    QPushButton *_quitar = nullptr;
    std::optional<Resultado> _resultado;
};

} // namespace tvx
