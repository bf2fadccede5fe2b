/*
 * Reads paired devices, the users who may enter by PIN and the answer to a pairing. Names fall
 * back to an empty text, while ids and the secret have no fallback.
 */
#include "core/models/dispositivo_info.h"

#include "core/utils/fechas.h"
#include "core/utils/json.h"

namespace tvx {

namespace {

// No value under the key and a value that gives no valid date both end as none, so an optional
// that holds something holds a valid instant.
std::optional<QDateTime> instanteOpcional(const Json &json, std::string_view clave)
{
    const Json *valor = opcional(json, clave);
    if (!valor)
        return std::nullopt;
    const QDateTime instante = parsearFechaUtc(*valor);
    if (!instante.isValid())
        return std::nullopt;
    return instante;
}

} // namespace

DispositivoInfo DispositivoInfo::fromJson(const Json &json)
{
    DispositivoInfo d;
    d.idDispositivo = leerTexto(json, "id_dispositivo");
    d.nombre = leerTextoO(json, "nombre", QString());
    d.creadoEn = parsearFechaUtc(requerido(json, "creado_en"));
    // An unreadable date arrives here as an invalid QDateTime, so it has to be turned into an
    // error by hand.
    if (!d.creadoEn.isValid())
        throw ErrorDecodificacion(QStringLiteral("creado_en"), QStringLiteral("fecha ilegible"));
    d.ultimoUsoEn = instanteOpcional(json, "ultimo_uso_en");
    d.revocadoEn = instanteOpcional(json, "revocado_en");
    return d;
}

UsuarioParaPin UsuarioParaPin::fromJson(const Json &json)
{
    return {leerTexto(json, "id_usuario"), leerTextoO(json, "nombre", QString())};
}

DatosEmparejamiento DatosEmparejamiento::fromJson(const Json &json)
{
    // Called for its check alone; the readers below take `json` itself.
    comoObjeto(json);
    DatosEmparejamiento d;
    d.idDispositivo = leerTexto(json, "id_dispositivo");
    d.nombre = leerTextoO(json, "nombre", QString());
    d.secreto = leerTexto(json, "secreto");
    return d;
}

} // namespace tvx
