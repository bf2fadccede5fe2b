#pragma once

#include "core/services/auth_service.h"
#include "core/services/legal_service.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tvx {

class CampoTexto;

// Signs a user in with e-mail and password, with company choice and a second factor.
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    using AlIniciarSesion = std::function<void(const UsuarioActual &)>;
    explicit LoginPage(AlIniciarSesion onLogin, QWidget *parent = nullptr);

    static QString textoAlmacenNoDisponible()
    {
        return QStringLiteral("El almacén seguro de contraseñas de esta PC no está disponible, "
                              "así que no se pudo guardar tu sesión. Pide a quien administra la "
                              "PC que lo revise e intenta de nuevo.");
    }

    // A line over the form: why the last sign-in ended. It stays until the page goes.
    void mostrarSesionTerminada(const QString &motivo);
    std::optional<QString> avisoSesion() const { return _avisoSesion; }

    bool cargando() const { return _cargando; }
    std::optional<QString> error() const { return _error; }

protected:
    void showEvent(QShowEvent *evento) override;

private:
    QCoro::Task<> _iniciarSesion(std::optional<QString> idEmpresaElegida = std::nullopt);
    QCoro::Task<> _verificarCodigo2FA();
    QCoro::Task<> _reenviarCodigo2FA();
    enum class Vista { formulario, empresas, segundoFactor };
    Vista _vistaActual() const;
    bool _validarFormulario();
    // The text shown for a failed sign-in; faults of this PC or of the answer are reported.
    static QString _mensajeDeFalla(const std::exception_ptr &falla);
    // Stores a granted sign-in, then calls back with its user.
    QCoro::Task<> _guardarSesionesYContinuar(ResultadoLogin resultado);
    void _cancelar2FA();
    void _pintar();
    QWidget *_buildFormularioLogin();
    QWidget *_buildSelectorEmpresa();
    QWidget *_buildFormulario2FA();
    QWidget *_buildPieLegal();

    AlIniciarSesion _onLogin;
    CampoTexto *_emailCtrl = nullptr;
    CampoTexto *_passwordCtrl = nullptr;
    CampoTexto *_codigoCtrl = nullptr;
    AuthService _auth;
    LegalService _legal;
    bool _cargando = false;
    bool _ocultarPassword = true;
    std::optional<QString> _error;
    QList<EmpresaOpcion> _opciones;
    std::optional<QString> _challengeToken;
    std::optional<QString> _metodo2FA;
    bool _reenviando = false;
    std::optional<QString> _aviso;
    bool _enfocada = false;
    std::optional<QString> _avisoSesion;

    QStackedWidget *_tarjeta = nullptr;
    QWidget *_formulario = nullptr;
    QWidget *_selector = nullptr;
    QWidget *_segundoFactor = nullptr;
    QPushButton *_botonRegistro = nullptr;
};

} // namespace tvx
