// The sign-in kept on this PC. Tokens go to the protected store; everything else to the
// per-user preferences. The store keeps nothing in memory.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// The stored sign-in as read back (the refresh token is read on its own, when renewing).
struct SesionAlmacenada
{
    QString token;
    QString idUsuario;
    QString nombre;
    QString email;
    QString rol;
    QString idEmpresa;
    QString nombreEmpresa;
    QString zonaHoraria;
    bool esSuperAdmin = false;
    bool emailVerificado = true;
};

// What the person reads when the protected store could not be read.
QString textoAlmacenSinLectura();

class AuthSession
{
public:
    struct Datos
    {
        QString token;
        QString refreshToken;
        QString idUsuario;
        QString nombre;
        QString email;
        QString rol;
        QString idEmpresa;
        QString nombreEmpresa;
        QString zonaHoraria = QStringLiteral("America/Mexico_City");
        bool esSuperAdmin = false;
        bool emailVerificado = true;
    };

    QCoro::Task<> guardar(Datos datos);
    // Nothing unless the access token, the user id and the company id are all stored.
    QCoro::Task<std::optional<SesionAlmacenada>> cargar();
    // Removes the sign-in only: the active user and company and the device pairing stay.
    // False when the protected store kept a token (reported; the rest is removed anyway).
    QCoro::Task<bool> borrar();
    QCoro::Task<std::optional<QString>> leerToken();
    QCoro::Task<std::optional<QString>> leerRefreshToken();
    QCoro::Task<> actualizarTokens(QString refreshToken, QString token);
    QCoro::Task<> actualizarEmailVerificado();
};

} // namespace tvx
