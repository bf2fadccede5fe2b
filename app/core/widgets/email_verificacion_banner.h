// The thin blue bar of a user whose e-mail address is not confirmed yet, and the dialog where the
// code sent by e-mail is typed.
#pragma once

#include <QDialog>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;

class EmailVerificacionBanner : public QWidget
{
    Q_OBJECT
public:
    explicit EmailVerificacionBanner(QWidget *parent = nullptr);

    static constexpr QRgb kColorFondo = 0xFF3B82F6;
    static QString textoBanner();

    bool cargando() const { return _cargando; }
    bool verificado() const { return _verificado; }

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

// Accepted once the server took a code; rejected by "Cerrar", Esc or the close button.
class DialogoVerificarEmail : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoVerificarEmail(QWidget *parent = nullptr);

    CampoTexto *campoCodigo() const { return _codigo; }
    QPushButton *botonReenviar() const { return _botonReenviar; }
    QPushButton *botonCerrar() const { return _botonCerrar; }
    QPushButton *botonConfirmar() const { return _botonConfirmar; }
    // Empty when none is shown.
    QString textoError() const;
    QString textoInformacion() const;

private:
    QCoro::Task<> _confirmar();
    QCoro::Task<> _reenviar();
    void _pintarEstado();

    CampoTexto *_codigo = nullptr;
    QLabel *_error = nullptr;
    QLabel *_informacion = nullptr;
    QPushButton *_botonReenviar = nullptr;
    QPushButton *_botonCerrar = nullptr;
    QPushButton *_botonConfirmar = nullptr;
    bool _confirmando = false;
    bool _reenviando = false;
};

} // namespace tvx
