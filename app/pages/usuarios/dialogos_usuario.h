// The four dialogs of the users page: a new user, a user's role and active state, the quick
// sign-in PIN and a password reset. Each checks its own fields; the new user and the PIN are
// sent while their dialog stays open, the page sends the other requests.
#pragma once

#include "core/models/usuario.h"
#include "core/navigation/rol.h"
#include "core/services/usuario_service.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tvx {

class CajaAviso;
class CampoTexto;
class GuardiaReenvio;
template <typename T> class CampoDropdown;

// The roles a user may be given, in the order the selector offers them.
struct OpcionRol
{
    QString valor; // the server's name of the role
    QString etiqueta;
};
QList<OpcionRol> rolesUsuario();

// What the new-user dialog sends; the optional ones are absent when they must not go.
struct NuevoUsuario
{
    QString nombre;
    QString rol;
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> pin;
};

// Whether a new password is long enough and mixes a plain letter with a digit; counted as typed.
std::optional<QString> validarPasswordNueva(const QString &texto);
// Empty or six digits.
std::optional<QString> validarPin(const QString &texto);

class DialogoNuevoUsuario : public QDialog
{
    Q_OBJECT
public:
    // `enviar` runs the create request while the dialog stays open; on success the dialog closes
    // accepted, on failure the dialog shows it above its buttons, `alFallar` gets it and everything
    // typed stays.
    using Envio = std::function<QCoro::Task<>(NuevoUsuario)>;
    DialogoNuevoUsuario(Envio enviar, std::function<void(std::exception_ptr)> alFallar,
                        QWidget *padre = nullptr);

    // What would be sent now (no check runs).
    NuevoUsuario datos() const;
    bool conAcceso() const;
    bool enviando() const { return _enviando; }

    CampoTexto *campoNombre() const { return _nombre; }
    CampoDropdown<QString> *campoRol() const { return _rol; }
    CampoTexto *campoPin() const { return _pin; }
    QCheckBox *casillaAcceso() const { return _acceso; }
    CampoTexto *campoEmail() const { return _email; }
    CampoTexto *campoPassword() const { return _password; }
    QPushButton *botonCrear() const { return _crear; }
    QPushButton *botonCancelar() const { return _cancelar; }
    CajaAviso *avisoError() const { return _error; }
    // Keeps "Crear" from creating the user twice; the page gives it the reload.
    GuardiaReenvio *guardia() const { return _guardia; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void _actualizarVisibles();
    void _crearPulsado();
    QCoro::Task<> _enviar(NuevoUsuario datos);

    Envio _envio;
    std::function<void(std::exception_ptr)> _alFallar;
    CampoTexto *_nombre;
    CampoDropdown<QString> *_rol;
    QWidget *_bloqueSinAdmin;
    CampoTexto *_pin;
    QCheckBox *_acceso;
    QWidget *_bloqueAcceso;
    CampoTexto *_email;
    CampoTexto *_password;
    QPushButton *_cancelar;
    QPushButton *_crear;
    CajaAviso *_error;
    GuardiaReenvio *_guardia;
    bool _enviando = false;
};

class DialogoEditarUsuario : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoEditarUsuario(const Usuario &usuario, QWidget *padre = nullptr);

    // Only what differs from the user; read when "Guardar" closed it.
    std::optional<CambiosUsuario> resultado() const;

    CampoDropdown<QString> *campoRol() const { return _rol; }
    QCheckBox *casillaActivo() const { return _activo; }
    QPushButton *botonGuardar() const { return _guardar; }

private:
    Usuario _usuario;
    CampoDropdown<QString> *_rol;
    QCheckBox *_activo;
    QPushButton *_guardar;
};

// The PIN dialog closes with one of these.
struct AccionPin
{
    bool quitar = false;
    QString pin; // trimmed, when not quitar
};

// Sets or removes a user's PIN while it stays open: a failure shows above its buttons with the
// PIN still typed; its guard keeps either action from going twice after an unknown outcome.
class DialogoPinUsuario : public QDialog
{
    Q_OBJECT
public:
    using Envio = std::function<QCoro::Task<>(AccionPin)>;
    DialogoPinUsuario(const Usuario &usuario, Envio enviar, QWidget *padre = nullptr);

    // The action chosen last (the one done, once accepted).
    std::optional<AccionPin> resultado() const;
    bool enviando() const { return _enviando; }

    CampoTexto *campoPin() const { return _pin; }
    QToolButton *botonVer() const { return _ver; }
    QPushButton *botonQuitar() const { return _quitar; }
    QPushButton *botonGuardar() const { return _guardar; }
    CajaAviso *avisoError() const { return _error; }
    // The page gives it the reload of the users and the reading of it.
    GuardiaReenvio *guardia() const { return _guardia; }

public slots:
    void reject() override;

private:
    QCoro::Task<> _enviar(bool quitar);

    Envio _envio;
    CampoTexto *_pin;
    QToolButton *_ver;
    QPushButton *_quitar;
    QPushButton *_cancelar;
    QPushButton *_guardar;
    CajaAviso *_error;
    GuardiaReenvio *_guardia;
    bool _quitarElegido = false;
    bool _enviando = false;
};

class DialogoResetearPassword : public QDialog
{
    Q_OBJECT
public:
    explicit DialogoResetearPassword(const Usuario &usuario, QWidget *padre = nullptr);

    // The new password exactly as typed.
    std::optional<QString> resultado() const;

    CampoTexto *campoPassword() const { return _password; }
    QToolButton *botonVer() const { return _ver; }
    QPushButton *botonResetear() const { return _resetear; }

private:
    CampoTexto *_password;
    QToolButton *_ver;
    QPushButton *_resetear;
};

} // namespace tvx
