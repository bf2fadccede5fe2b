// The server's side of the sign-in tokens, for tests of the silent renewal.
//
//     TokensFalsos tokens(servidor);                 // valid pair: "acceso-1" / "refresco-1"
//     tokens.proteger("GET", "/auth/me", Respuesta::json(usuario));
//     tokens.caducarAcceso();                        // "acceso-1" now gets 401
//     ... the client renews through POST /auth/refrescar-token and re-sends ...
//     QCOMPARE(tokens.renovaciones(), 1);            // the pair is now "acceso-2" / "refresco-2"
//
// Each renewal rotates both tokens, so a refresh token works once. The server keeps answering
// after this object is gone.
#pragma once

#include "servidor_falso.h"

#include <memory>

namespace tvx::test {

// The token of an "Authorization: Bearer <token>" header; empty when there is none.
QString tokenBearer(const Solicitud &solicitud);
// The server's 401 for a missing, unknown or expired access token.
Respuesta respuestaTokenInvalido();
// The server's 401 for a refresh token it does not take.
Respuesta respuestaRefrescoInvalido();

class TokensFalsos
{
public:
    explicit TokensFalsos(ServidorFalso &servidor,
                          const QString &acceso = QStringLiteral("acceso-1"),
                          const QString &refresco = QStringLiteral("refresco-1"));

    QString acceso() const;
    QString refresco() const;
    int renovaciones() const; // successful ones

    // Answers only a request that bears "Bearer " and the valid access token; others get 401.
    void proteger(const QByteArray &metodo, const Ruta &ruta, const Respuesta &respuesta);
    void protegerCon(const QByteArray &metodo, const Ruta &ruta, Respondedor respondedor);
    // The access token expires: it gets 401 until the next renewal.
    void caducarAcceso();

private:
    struct Estado;
    std::shared_ptr<Estado> _estado;
    ServidorFalso &_servidor;
};

} // namespace tvx::test
