// A rounded card whose header row shows or hides its body on a click anywhere on the row; an
// arrow at the right end points up while the body shows. It starts collapsed.
#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace tvx {

class TarjetaDesplegable : public QFrame
{
    Q_OBJECT
public:
    // Both become children; `encabezado` is the row's content left of the arrow.
    TarjetaDesplegable(QWidget *encabezado, QWidget *cuerpo, QWidget *padre = nullptr);

    bool expandida() const { return _expandida; }
    void establecerExpandida(bool expandida);
    QWidget *encabezado() const { return _encabezado; }
    QWidget *cuerpo() const { return _cuerpo; }

signals:
    void expandidaCambiada(bool expandida);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *_fila;
    QWidget *_encabezado;
    QWidget *_cuerpo;
    QWidget *_marcoCuerpo; // the body with its margins
    QWidget *_divisor;
    QLabel *_flecha;
    bool _expandida = false;
};

} // namespace tvx
