// Asks the server to e-mail a link for choosing a new password.
#pragma once

#include "core/services/auth_service.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tvx {

class CajaAviso;

class RecuperarPasswordPage : public QWidget
{
    Q_OBJECT
public:
    explicit RecuperarPasswordPage(QWidget *parent = nullptr);

    bool cargando() const { return _cargando; }
    bool enviado() const { return _enviado; }

    // QCoro tasks start eagerly, so the request code begins to run at the call itself, before
    // anyone awaits the returned task.
    QCoro::Task<> _solicitar();

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QWidget *_buildFormulario();
    QWidget *_buildConfirmacion();
    void _pintar();

    // Null until assigned, like the other widget pointers here, so code that reads them must run
    // after the assignment.
    QLineEdit *_emailCtrl = nullptr;
    AuthService _auth;
    bool _cargando = false;
    bool _enviado = false;
    // An empty optional means there is no text to show, which is a different state from holding an
    // empty string.
    std::optional<QString> _error;
    std::optional<QString> _mensaje;

    QLabel *_insignia = nullptr;
    QLabel *_titulo = nullptr;
    QLabel *_subtitulo = nullptr;
    QStackedWidget *_tarjeta = nullptr;
    QWidget *_formulario = nullptr;
    QWidget *_confirmacion = nullptr;
    CajaAviso *_cajaError = nullptr;
    QLabel *_errorEmail = nullptr;
    QPushButton *_enviar = nullptr;
    QLabel *_textoConfirmacion = nullptr;
};

void abrirPaginaRecuperacion(QWidget *desde);

} // namespace tvx
