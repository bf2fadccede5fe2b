// The small counter card of the warranties page: the label above, the value bold in the card's
// colour. The claims tab and the cores tab show their counters with it.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

class QLabel;

namespace tvx {

class KpiMini : public QFrame
{
    Q_OBJECT
public:
    // `valor` comes already formatted.
    KpiMini(const QString &etiqueta, const QString &valor, QRgb color, QWidget *padre = nullptr);

    QString etiqueta() const;
    QString valor() const;
    QRgb color() const { return _color; }

private:
    QLabel *_etiqueta;
    QLabel *_valor;
    QRgb _color;
};

} // namespace tvx
