/*
 * Plays the token side of a sign-in server by installing callbacks on a ServidorFalso. The
 * constructor scripts the renewal route, and protegerCon wraps a route's callback in a check of
 * the bearer token. The callbacks and the object share one Estado through a shared_ptr, so a
 * renewal or an expiry shows in the next request to a guarded route, and the callbacks stay usable
 * once the object is destroyed.
 */
#include "tokens_falsos.h"

namespace tvx::test {

QString tokenBearer(const Solicitud &solicitud)
{
    // The scheme is matched with its exact case and one space; mid(7) skips those seven
    // characters.
    const QByteArray valor = solicitud.encabezado("Authorization");
    if (!valor.startsWith("Bearer "))
        return {};
    return QString::fromUtf8(valor.mid(7).trimmed());
}

Respuesta respuestaTokenInvalido()
{
    return Respuesta::error(401, QStringLiteral("Token inválido o expirado"));
}

Respuesta respuestaRefrescoInvalido()
{
    return Respuesta::error(401, QStringLiteral("Token de refresco inválido"));
}

struct TokensFalsos::Estado
{
    QString acceso;
    QString refresco;
    bool accesoVigente = true;
    int renovaciones = 0;
};

TokensFalsos::TokensFalsos(ServidorFalso &servidor, const QString &acceso, const QString &refresco)
    : _estado(std::make_shared<Estado>(Estado{acceso, refresco})), _servidor(servidor)
{
    _servidor.responderCon(
        "POST", "/auth/refrescar-token", [estado = _estado](const Solicitud &solicitud) {
            // A missing refresh_token reads as null, which equals no string, so it is refused like
            // a wrong one.
            const Json *cuerpo = solicitud.json ? &*solicitud.json : nullptr;
            const bool valido =
                cuerpo && cuerpo->is_object() &&
                cuerpo->value("refresh_token", Json()) == Json(aStd(estado->refresco));
            if (!valido)
                return respuestaRefrescoInvalido();
            // The first renewal makes the count 1 and the number 2, hence "acceso-2", whatever
            // names the constructor was given.
            const QString numero = QString::number(++estado->renovaciones + 1);
            estado->acceso = QStringLiteral("acceso-") + numero;
            estado->refresco = QStringLiteral("refresco-") + numero;
            estado->accesoVigente = true;
            return Respuesta::json(Json{{"access_token", aStd(estado->acceso)},
                                        {"refresh_token", aStd(estado->refresco)}});
        });
}

QString TokensFalsos::acceso() const
{
    return _estado->acceso;
}

QString TokensFalsos::refresco() const
{
    return _estado->refresco;
}

int TokensFalsos::renovaciones() const
{
    return _estado->renovaciones;
}

void TokensFalsos::proteger(const QByteArray &metodo, const Ruta &ruta, const Respuesta &respuesta)
{
    protegerCon(metodo, ruta, [respuesta](const Solicitud &) { return respuesta; });
}

void TokensFalsos::protegerCon(const QByteArray &metodo, const Ruta &ruta, Respondedor respondedor)
{
    _servidor.responderCon(
        metodo, ruta,
        [estado = _estado, respondedor = std::move(respondedor)](const Solicitud &solicitud) {
            if (!estado->accesoVigente || tokenBearer(solicitud) != estado->acceso)
                return respuestaTokenInvalido();
            return respondedor(solicitud);
        });
}

void TokensFalsos::caducarAcceso()
{
    // Only the flag changes: the refresh token stays good, and a renewal sets the flag again.
    _estado->accesoVigente = false;
}

} // namespace tvx::test
