// The signed-in user's own account security: the second sign-in step, the quick-sign-in PIN and
// the sessions open under the account. Pushed over the shell from its top bar.
#pragma once

#include "core/models/sesion_activa.h"
#include "core/navigation/rol.h"
#include "core/services/auth_service.h"
#include "core/widgets/guardia_carga.h"

#include <QList>
#include <QWidget>

#include <optional>

class QDialog;
class QVBoxLayout;

namespace tvx {

class SeccionSesionesActivas;

class SeguridadCuentaPage : public QWidget
{
    Q_OBJECT
public:
    // Builds the page; the flags below already read as loading before any request has answered.
    explicit SeguridadCuentaPage(QWidget *parent = nullptr);

    bool cargando() const { return _cargando; }
    const std::optional<Rol> &rol() const { return _rol; }
    const std::optional<QString> &error() const { return _error; }
    bool cargandoSesiones() const { return _cargandoSesiones; }
    const QList<SesionActiva> &sesiones() const { return _sesiones; }
    // Holds the one session being closed, so at most one can be marked at a time; no value means
    // none is.
    const std::optional<QString> &cerrandoIdToken() const { return _cerrandoIdToken; }

    QCoro::Task<> _cargarEstado();
    QCoro::Task<> _cargarSesiones();
    // Takes the session by value: the coroutine keeps its own copy while suspended, even if
    // _sesiones is replaced by a reload meanwhile.
    QCoro::Task<> _cerrarSesion(SesionActiva sesion);
    QCoro::Task<> _abrirCambiarPin();
    QCoro::Task<> _abrirActivacion();
    QCoro::Task<> _abrirActivacionEmail();
    QCoro::Task<> _abrirDesactivacion();

private:
    QCoro::Task<> _abrirDialogo2FA(QDialog *dialogo);
    void _pintarPerfil();
    void _pintarSesiones();
    QWidget *_tarjeta2FA();
    QWidget *_tarjetaPin();

    AuthService _auth;
    // Starts true, as _cargandoSesiones does, so that a paint before the first answer shows
    // waiting and not an empty account.
    bool _cargando = true;
    bool _totpHabilitado = false;
    bool _email2faHabilitado = false;
    std::optional<Rol> _rol;
    std::optional<QString> _error;
    bool _cargandoSesiones = true;
    std::optional<QString> _errorSesiones;
    QList<SesionActiva> _sesiones;
    std::optional<QString> _cerrandoIdToken;
    // One guard for each of the two loads, so starting one does not make the other's answer stale.
    GuardiaCarga _guardiaPerfil;
    GuardiaCarga _guardiaSesiones;

    QVBoxLayout *_bloquePerfil = nullptr;
    SeccionSesionesActivas *_seccionSesiones = nullptr;
};

} // namespace tvx
