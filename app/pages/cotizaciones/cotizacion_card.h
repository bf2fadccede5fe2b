// One quote of the list: folio, customer, state, total, validity and the actions its state allows.
#pragma once

#include "core/models/cotizacion.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace tvx {

// A quote state as the chips and cards show it; one outside the table is its own label in grey.
struct EstadoCotizacion
{
    QString valor;
    QString etiqueta;
    QRgb color;
};
const QList<EstadoCotizacion> &estadosCotizacion();
EstadoCotizacion estadoCotizacion(const QString &valor);

class CotizacionCard : public QFrame
{
    Q_OBJECT
public:
    // `ocupada`: a change of this quote is on its way; its actions wait for the reload.
    CotizacionCard(const Cotizacion &cotizacion, const QString &nombreCliente, bool ocupada,
                   QWidget *padre = nullptr);

    const Cotizacion &cotizacion() const { return _cotizacion; }
    // The customer's name, once the customers have loaded after the card.
    void establecerCliente(const QString &nombre);
    // The labels of the offered actions, in order.
    QStringList acciones() const;
    QPushButton *boton(const QString &etiqueta) const;
    QString textoEstado() const;
    QColor colorEstado() const;
    // Empty when the card shows no validity line.
    QString textoVigencia() const;
    QColor colorVigencia() const;

signals:
    void apartar();
    void reabrir();
    void cancelar();
    void convertir();
    void imprimir();

private:
    Cotizacion _cotizacion;
    QList<QPushButton *> _botones;
    QLabel *_cliente = nullptr;
    QLabel *_estado = nullptr;
    QLabel *_vigencia = nullptr;
};

} // namespace tvx
