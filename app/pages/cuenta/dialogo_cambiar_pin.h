#pragma once

#include "core/services/auth_service.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;

// Sets the PIN of the quick sign-in after the current password. Accepted once the server took
// the new PIN; only "Cancelar" rejects it (Esc does nothing, as a click outside).
class DialogoCambiarPin : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoCambiarPin(QWidget *padre = nullptr);

    bool procesando() const { return _procesando; }
    const std::optional<QString> &error() const { return _error; }

    QCoro::Task<> _guardar();

public slots:
    void reject() override;

private:
    void _pintar();

    AuthService _auth;
    CampoTexto *_password = nullptr;
    CampoTexto *_pin = nullptr;
    bool _procesando = false;
    std::optional<QString> _error;

    QLabel *_textoError = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_guardarBoton = nullptr;
};

} // namespace tvx
