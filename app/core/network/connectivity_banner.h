#pragma once

#include <QWidget>

class QVariantAnimation;

namespace tvx {

// The red "no connection" bar above the shell's top bar; it opens and closes with the
// process-wide connection status and has no controls.
class ConnectivityBanner : public QWidget
{
    Q_OBJECT
public:
    explicit ConnectivityBanner(QWidget *parent = nullptr);

    static constexpr int kAltura = 32;
    static constexpr int kDuracionMs = 250;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    void _alCambiarEstado();
    void _aplicarAltura(int altura);

    QVariantAnimation *_animacion;
    bool _conectado;
};

} // namespace tvx
