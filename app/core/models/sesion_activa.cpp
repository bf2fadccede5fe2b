/*
 * Reads open sign-ins and two-factor enrolment data from JSON, and derives a short device label
 * from a user agent. The label is not stored: each call searches the lower-cased text for the
 * words of an ordered table. The member form passes its own userAgent to the static one, so both
 * give the same answer.
 */
#include "core/models/sesion_activa.h"

#include "core/models/lectura_modelos.h"
#include "core/utils/fechas.h"
#include "core/utils/json.h"

#include <array>

namespace tvx {

QString SesionActiva::etiquetaDispositivo() const
{
    return etiquetaDispositivo(userAgent);
}

QString SesionActiva::etiquetaDispositivo(const std::optional<QString> &userAgent)
{
    // A missing user agent becomes an empty string, so both cases get the same label.
    const QString agente = userAgent.value_or(QString()).toLower();
    if (agente.isEmpty())
        return QStringLiteral("Dispositivo desconocido");
    // The first match wins: a phone names Linux too, an iPhone names Mac OS.
    struct Regla
    {
        QLatin1String palabra;
        const char16_t *etiqueta;
    };
    static constexpr std::array reglas{
        Regla{QLatin1String("android"), u"Android"}, Regla{QLatin1String("iphone"), u"iOS"},
        Regla{QLatin1String("ipad"), u"iOS"},        Regla{QLatin1String("ios"), u"iOS"},
        Regla{QLatin1String("windows"), u"Windows"}, Regla{QLatin1String("macintosh"), u"macOS"},
        Regla{QLatin1String("mac os"), u"macOS"},    Regla{QLatin1String("linux"), u"Linux"},
    };
    for (const Regla &regla : reglas) {
        if (agente.contains(regla.palabra))
            return QString::fromUtf16(regla.etiqueta);
    }
    // Reached when the text holds none of the table's words: "curl/8.0", for example, ends here.
    return QStringLiteral("Navegador web");
}

SesionActiva SesionActiva::fromJson(const Json &json)
{
    SesionActiva s;
    s.idToken = leerTexto(json, "id_token");
    s.userAgent = leerTextoOpcional(json, "user_agent");
    s.ipAddress = leerTextoOpcional(json, "ip_address");
    s.creadoEn = leerInstante(json, "creado_en");
    leerInstante(json, "expira_en"); // not kept, but an item without it is refused
    return s;
}

DatosActivacion2FA DatosActivacion2FA::fromJson(const Json &json)
{
    comoObjeto(json);
    return {leerTexto(json, "secreto_base32"), leerTexto(json, "qr_code_base64")};
}

} // namespace tvx
