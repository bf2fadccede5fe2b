/*
 * Converts a queued sale to its stored JSON record and back; toJson and fromJson must agree on the
 * key names, and the date is local time in both directions.
 */
#include "core/offline/venta_pendiente.h"

namespace tvx {

namespace {

// Local time without a zone: "2025-03-01T10:00:00.000".
QString textoFechaLocal(const QDateTime &fecha)
{
    return fecha.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QDateTime leerFechaLocal(const Json &json, std::string_view clave)
{
    const QString texto = leerCadenaEstricta(json, clave);
    QDateTime fecha = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!fecha.isValid())
        throw ErrorDecodificacion(QString::fromLatin1(clave.data(), qsizetype(clave.size())),
                                  QStringLiteral("no es una fecha ISO-8601"));
    // A text without a zone, such as the one toJson writes, was parsed as local time already; one
    // ending in "Z" or an offset is converted here.
    return fecha.toLocalTime();
}

} // namespace

Json VentaPendiente::toJson() const
{
    Json json = Json::object();
    json["idVentaLocal"] = aStd(idVentaLocal);
    json["payload"] = payload;
    json["creadoEn"] = aStd(textoFechaLocal(creadoEn));
    json["estado"] = aStd(estado);
    json["ultimoError"] = jsonDe(ultimoError);
    return json;
}

VentaPendiente VentaPendiente::fromJson(const Json &json)
{
    comoObjeto(json, "venta pendiente");
    VentaPendiente venta;
    venta.idVentaLocal = leerCadenaEstricta(json, "idVentaLocal");
    venta.payload = leerObjetoEstricto(json, "payload");
    venta.creadoEn = leerFechaLocal(json, "creadoEn");
    // A record without a state reads as pending, so it counts as waiting and not as refused.
    venta.estado = leerCadenaEstrictaOpcional(json, "estado").value_or(estadoPendiente());
    venta.ultimoError = leerCadenaEstrictaOpcional(json, "ultimoError");
    return venta;
}

} // namespace tvx
