/*
 * Turns a company's JSON object into optional texts and joins the address ones into a single line.
 * A missing name becomes an empty string, while the other fields keep the difference between
 * absent and empty.
 */
#include "core/printing/empresa_ticket_info.h"

#include "core/utils/json.h"

#include <QStringList>

namespace tvx {

namespace {

std::optional<QString> textoDe(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    return valor ? formaTexto(*valor) : std::nullopt;
}

// Text made of blanks counts as absent here, although fromJson stores it as it came.
bool conContenido(const std::optional<QString> &texto)
{
    return texto && !texto->trimmed().isEmpty();
}

} // namespace

EmpresaTicketInfo EmpresaTicketInfo::fromJson(const Json &json)
{
    const Json &objeto = comoObjeto(json, "empresa");
    EmpresaTicketInfo info;
    info.nombre = textoDe(objeto, "nombre").value_or(QString());
    info.razonSocial = textoDe(objeto, "razon_social");
    info.rfc = textoDe(objeto, "rfc");
    info.telefono = textoDe(objeto, "telefono");
    info.direccion = textoDe(objeto, "direccion");
    info.ciudad = textoDe(objeto, "ciudad");
    info.estado = textoDe(objeto, "estado");
    info.codigoPostal = textoDe(objeto, "codigo_postal");
    return info;
}

QString EmpresaTicketInfo::direccionCompleta() const
{
    // Parts without content leave no stray comma: with no city, "Calle 5", "Jalisco" and "44100"
    // give "Calle 5, Jalisco, CP 44100".
    QStringList partes;
    for (const auto *parte : {&direccion, &ciudad, &estado})
        if (conContenido(*parte))
            partes << **parte;
    if (conContenido(codigoPostal))
        partes << QStringLiteral("CP %1").arg(*codigoPostal);
    return partes.join(QStringLiteral(", "));
}

} // namespace tvx
