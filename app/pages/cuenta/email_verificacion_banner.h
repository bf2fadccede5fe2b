// The thin blue bar of a user whose e-mail address is not confirmed yet; a click opens the dialog
// where the code sent by e-mail is typed.
#pragma once

#include "core/utils/colores.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace tvx {

class EmailVerificacionBanner : public QWidget
{
    Q_OBJECT
public:
    explicit EmailVerificacionBanner(QWidget *parent = nullptr);

    static constexpr QRgb kColorFondo = colores::azul;
    static QString textoBanner();

    bool cargando() const { return _cargando; }

    // Opens the code dialog, as a click on the bar does.
    void abrirDialogo();

signals:
    // The stored flag has been read (or could not be).
    void cargado();

protected:
    void mouseReleaseEvent(QMouseEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;

private:
    QCoro::Task<> _cargar();
    QCoro::Task<> _abrirDialogo();
    void _actualizar();

    bool _cargando = true;
    bool _verificado = true;
    bool _dialogoAbierto = false;
};

} // namespace tvx
