/*
 * Turns the amounts and calendar days of server JSON into doubles and dates for the models'
 * fromJson. The required readers throw ErrorDecodificacion with the key's name, so a failure tells
 * which field was bad; leerMontoSiHay gives none instead.
 */
#include "core/models/lectura_modelos.h"

#include "core/utils/json.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tvx {

namespace {

QString nombreClave(std::string_view clave)
{
    return QString::fromUtf8(clave.data(), qsizetype(clave.size()));
}

} // namespace

double leerMonto(const Json &objeto, std::string_view clave)
{
    const auto monto = decimalReporteDe(requerido(objeto, clave));
    if (!monto)
        throw ErrorDecodificacion(nombreClave(clave), u"se esperaba un número"_s);
    return *monto;
}

std::optional<double> leerMontoSiHay(const Json &objeto, std::string_view clave)
{
    const Json *valor = opcional(objeto, clave);
    return valor ? decimalReporteDe(*valor) : std::nullopt;
}

QDate leerDia(const Json &objeto, std::string_view clave)
{
    // Anchored at both ends: "2024-05-31T10:00" matches and its time is dropped, while
    // "2024-05-31T10:00:00Z" does not match because of its zone.
    static const QRegularExpression patron(
        u"^(\\d{4})-(\\d\\d)-(\\d\\d)(?:[T ]\\d\\d:\\d\\d(?::\\d\\d(?:[.,]\\d+)?)?)?$"_s);
    const auto texto = formaTexto(requerido(objeto, clave));
    const auto m = patron.match(texto.value_or(QString()));
    const QDate dia = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(),
                                           m.captured(3).toInt())
                                   : QDate();
    // The pattern checks digits only: "2024-02-31" matches but makes an invalid QDate, so it is
    // rejected here along with texts that did not match.
    if (!dia.isValid())
        throw ErrorDecodificacion(nombreClave(clave), u"fecha ilegible"_s);
    return dia;
}

} // namespace tvx
