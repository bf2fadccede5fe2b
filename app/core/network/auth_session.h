// The sign-in state kept on this PC. Tokens and the device secret go to the protected store;
// everything else to the per-user preferences. The stores keep nothing in memory.
#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tvx {

// The stored sign-in as a record of texts.
struct SesionAlmacenada
{
    QString token;
    QString userId;
    QString userName;
    QString userEmail;
    QString userRol;
    QString companyId;
    QString companyName;
    QString companyZonaHoraria;
    QString esSuperAdmin;    // "true" or "false"
    QString emailVerificado; // "true" or "false"
};

class AuthSession
{
public:
    struct Datos
    {
        QString companyId;
        QString companyName;
        bool emailVerificado = true;
        bool esSuperAdmin = false;
        QString refreshToken;
        QString token;
        QString userEmail;
        QString userId;
        QString userName;
        QString userRol;
        QString companyZonaHoraria = QStringLiteral("America/Mexico_City");
    };

    QCoro::Task<> save(Datos datos);
    // Nothing unless the access token, the user id and the company id are all stored.
    QCoro::Task<std::optional<SesionAlmacenada>> load();
    // Removes the sign-in only: the active user and company and the device pairing stay.
    QCoro::Task<> clear();
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<std::optional<QString>> getRefreshToken();
    QCoro::Task<> actualizarTokens(QString refreshToken, QString token);
    QCoro::Task<> actualizarEmailVerificado();
};

struct UsuarioActivo
{
    QString id;
    QString name;
};

class UserSession
{
public:
    QCoro::Task<> save(QString id, QString name);
    QCoro::Task<std::optional<UsuarioActivo>> load();
    QCoro::Task<> clear();
};

class CompanySession
{
public:
    QCoro::Task<> save(QString id, QString name);
    QCoro::Task<> clear();
};

struct DispositivoEmparejado
{
    QString idDispositivo;
    QString secreto;
    QString nombre;
};

class DispositivoSession
{
public:
    struct Datos
    {
        QString idDispositivo;
        QString nombre;
        QString secreto;
    };

    QCoro::Task<> guardar(Datos datos);
    // Nothing unless the device id and its secret are both stored.
    QCoro::Task<std::optional<DispositivoEmparejado>> cargar();
    QCoro::Task<> olvidar();
};

} // namespace tvx
