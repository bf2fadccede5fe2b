// Client of the server's sign-in and account resources under "/auth/". Holds no state: make one
// where it is needed. Failures travel as the shared client's ErrorHttp.
#pragma once

#include "core/models/resultado_login.h"
#include "core/models/sesion_activa.h"
#include "core/models/usuario_actual.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

class AuthService
{
public:
    // Any of the three shapes of ResultadoLogin.
    QCoro::Task<ResultadoLogin> login(QString email, QString password,
                                      std::optional<QString> idEmpresa = std::nullopt);
    QCoro::Task<ResultadoLogin> verificar2FA(QString challengeToken, QString codigo);
    QCoro::Task<> reenviarCodigo2FAEmail(QString challengeToken);
    // The server's confirmation text, or ours when it sends none.
    QCoro::Task<QString> solicitarRecuperacion(QString email);
    QCoro::Task<ResultadoLogin> registro(QString nombreEmpresa, std::optional<QString> ciudad,
                                         QString nombreAdmin, QString email, QString password,
                                         bool aceptoLegal);
    QCoro::Task<UsuarioActual> aceptarLegal();
    QCoro::Task<UsuarioActual> obtenerPerfil();
    QCoro::Task<> verificarEmail(QString codigo);
    QCoro::Task<> reenviarVerificacionEmail();

    QCoro::Task<DatosActivacion2FA> iniciar2FA();
    // The backup codes.
    QCoro::Task<QStringList> confirmar2FA(QString codigo, QString secretoBase32);
    QCoro::Task<> iniciarActivacion2FAEmail();
    QCoro::Task<> confirmarActivacion2FAEmail(QString codigo);
    QCoro::Task<> desactivar2FA(QString password);
    QCoro::Task<> cambiarPin(QString passwordActual, QString pinNuevo);

    QCoro::Task<QList<SesionActiva>> listarSesiones();
    QCoro::Task<> cerrarSesion(QString idToken);
    // Never fails: sign-out must complete even when the server cannot be told.
    QCoro::Task<> logout(QString refreshToken);

    static QString mensajeRecuperacionPorDefecto();
};

} // namespace tvx
