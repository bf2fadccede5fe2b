#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

namespace tvx {

// One frame of a spinner as an icon: a 270 degree arc of stroke 2 in a square of `lado`
// logical pixels, turned `angulo` degrees.
QPixmap fotogramaGiro(const QColor &color, int angulo, int lado, qreal escala);

// A turning arc that stands for work in progress.
class IndicadorCircular : public QWidget
{
    Q_OBJECT
public:
    explicit IndicadorCircular(int tamano = 32, QWidget *padre = nullptr);
    QSize sizeHint() const override { return QSize(_tamano, _tamano); }

protected:
    void paintEvent(QPaintEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void hideEvent(QHideEvent *evento) override;

private:
    int _tamano;
    int _angulo = 0;
    QTimer *_temporizador;
};

} // namespace tvx
