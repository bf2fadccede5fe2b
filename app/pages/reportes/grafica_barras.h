// The daily income as a row of bars, drawn here: 160 px high, bars up to 100 px with a 2 % floor,
// the value above each bar with income, day labels for a range of 14 days or fewer, and the
// day's income as the tooltip.
#pragma once

#include "core/models/reporte_utilidad.h"

#include <QList>
#include <QWidget>

namespace tvx {

class GraficaBarras : public QWidget
{
    Q_OBJECT
public:
    explicit GraficaBarras(QList<UtilidadDia> dias, QWidget *padre = nullptr);

    static constexpr int altoFila = 160;
    static constexpr int altoMaximoBarra = 100;

    // "12.5k" from 1,000 on, else rounded with no decimals (999.6 gives "1000").
    static QString textoValor(double ingresos);
    bool conEtiquetas() const { return _dias.size() < 15; }
    double altoBarra(int indice) const;
    // Column of the bar under x, or -1.
    int columnaEn(int x) const;
    QString textoAyuda(int indice) const;
    QRectF rectBarra(int indice) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;
    bool event(QEvent *evento) override;

private:
    QList<UtilidadDia> _dias;
    double _escala = 0;
};

} // namespace tvx
