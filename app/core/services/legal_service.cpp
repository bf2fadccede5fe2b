/*
 * Fetches a legal text by its fixed path and decodes it into a document with its sections. The
 * three public methods differ only in the path they hand to _obtener.
 */
#include "core/services/legal_service.h"

#include "core/network/api_service.h"
#include "core/utils/json.h"

namespace tvx {

SeccionLegal SeccionLegal::fromJson(const Json &json)
{
    SeccionLegal seccion;
    seccion.titulo = leerTextoOpcional(json, "titulo");
    seccion.contenido = leerTextoO(json, "contenido", QString());
    return seccion;
}

DocumentoLegal DocumentoLegal::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json);
    DocumentoLegal documento;
    // Missing optional texts stay none, while the other texts fall back to an empty string, so a
    // partial document can still be shown.
    documento.tipo = leerTextoOpcional(objeto, "tipo");
    documento.version = leerTextoOpcional(objeto, "version");
    documento.fechaVigencia = leerTextoO(objeto, "fecha_vigencia", QString());
    documento.titulo = leerTextoO(objeto, "titulo", QString());
    // Absent or null sections leave the list empty.
    if (const Json *secciones = opcional(objeto, "secciones"))
        documento.secciones = leerLista<SeccionLegal>(*secciones, "secciones");
    return documento;
}

// ruta is taken by value so that the coroutine owns it during the wait: the callers pass a
// temporary.
QCoro::Task<DocumentoLegal> LegalService::_obtener(QString ruta)
{
    const Json respuesta = co_await ApiService::client().get(ruta);
    co_return DocumentoLegal::fromJson(respuesta);
}

QCoro::Task<DocumentoLegal> LegalService::obtenerAvisoPrivacidad()
{
    return _obtener(QStringLiteral("/legal/aviso-privacidad"));
}

QCoro::Task<DocumentoLegal> LegalService::obtenerTerminosServicio()
{
    return _obtener(QStringLiteral("/legal/terminos-servicio"));
}

QCoro::Task<DocumentoLegal> LegalService::obtenerAvisoPrivacidadSimplificado()
{
    return _obtener(QStringLiteral("/legal/aviso-privacidad-simplificado"));
}

} // namespace tvx
