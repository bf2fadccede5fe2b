// Creates a company and its administrator in one request, and signs the administrator in.
#pragma once

#include "core/services/auth_service.h"
#include "core/services/legal_service.h"
#include "pages/auth/al_iniciar_sesion.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tvx {

class CajaAviso;
class CampoTexto;
// Declaring a scoped enum without its body is legal because its underlying type defaults to int;
// giving the definition another type would break this line.
enum class TipoMensaje;

class RegistroPage : public QWidget
{
    Q_OBJECT
public:
    explicit RegistroPage(AlIniciarSesion onLogin, QWidget *parent = nullptr);

    bool cargando() const { return _cargando; }

    // Static, so the wording can be obtained without a page. It states that the account was
    // created, so the reader does not register again.
    static QString textoCuentaSinAlmacen()
    {
        return QStringLiteral("Tu cuenta se creó, pero el almacén seguro de contraseñas de esta PC "
                              "no está disponible, así que no se pudo guardar tu sesión. Pide a "
                              "quien administra la PC que lo revise y luego inicia sesión con tu "
                              "correo y contraseña.");
    }

    QCoro::Task<> _registrar();
    void _verDocumentoCompleto(bool avisoPrivacidad);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void _irAIniciarSesion(const QString &email, const QString &mensaje, TipoMensaje tipo);
    QCoro::Task<> _cargarAviso();
    void _pintar();
    void _alternarPassword();

    // May be empty; _registrar tests it before calling.
    AlIniciarSesion _onLogin;
    AuthService _auth;
    LegalService _legal;
    // True from the moment a submission is accepted until its outcome has been handled; it blocks
    // re-entry and disables the buttons.
    bool _cargando = false;
    bool _ocultarPassword = true;
    // Mirrors the check box through its toggled signal.
    bool _aceptoLegal = false;
    std::optional<QString> _error;
    // Empty until the notice arrives, and for good if loading it fails.
    std::optional<DocumentoLegal> _avisoSimplificado;

    CampoTexto *_nombreEmpresaCtrl = nullptr;
    CampoTexto *_ciudadCtrl = nullptr;
    CampoTexto *_nombreAdminCtrl = nullptr;
    CampoTexto *_emailCtrl = nullptr;
    CampoTexto *_passwordCtrl = nullptr;
    CampoTexto *_confirmarPasswordCtrl = nullptr;
    QPushButton *_ojo = nullptr;
    CajaAviso *_cajaError = nullptr;
    QLabel *_textoAviso = nullptr;
    QCheckBox *_casilla = nullptr;
    QLabel *_textoAceptacion = nullptr;
    // The href of the link under the pointer, or empty; eventFilter uses it to tell link clicks
    // from ticks.
    QString _enlaceBajoCursor;
    QPushButton *_crear = nullptr;
    QPushButton *_yaTengoCuenta = nullptr;
};

void abrirPaginaRegistro(QWidget *desde, AlIniciarSesion onLogin);

} // namespace tvx
