// One open sign-in of the user on some device, as the account security page lists them.
#pragma once

#include "core/utils/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tvx {

struct SesionActiva
{
    QString idToken; // handle to close this sign-in
    std::optional<QString> userAgent;
    std::optional<QString> ipAddress;
    QDateTime creadoEn;

    // "Android", "iOS", "Windows", ... from the user agent.
    QString etiquetaDispositivo() const;
    static QString etiquetaDispositivo(const std::optional<QString> &userAgent);

    static SesionActiva fromJson(const Json &json);
};

// What the server gives to enrol an authenticator app.
struct DatosActivacion2FA
{
    QString secretoBase32;
    QString qrCodeBase64; // QR image of the enrolment, base64

    static DatosActivacion2FA fromJson(const Json &json);
};

} // namespace tvx
