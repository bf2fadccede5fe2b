#pragma once

#include "core/services/auth_service.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace tvx {

class CampoTexto;

// Turns the second sign-in step off with the current password; the server decides which method
// goes. Accepted once it did; only "Cancelar" rejects it.
class DialogoDesactivar2FA : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoDesactivar2FA(QWidget *padre = nullptr);

    bool procesando() const { return _procesando; }
    const std::optional<QString> &error() const { return _error; }

    QCoro::Task<> _desactivar();

public slots:
    void reject() override;

private:
    void _pintar();

    AuthService _auth;
    CampoTexto *_password = nullptr;
    bool _procesando = false;
    std::optional<QString> _error;

    QLabel *_textoError = nullptr;
    QPushButton *_cancelar = nullptr;
    QPushButton *_desactivarBoton = nullptr;
};

} // namespace tvx
