#include "core/exportacion/csv.h"

#include "core/utils/json.h"

namespace tvx {

QString csvCampo(const QString &original)
{
    // The file is written in Latin-1, where curly double quotes become plain ones: they must be
    // plain before the quoting is decided, or they end the field early.
    QString texto = original;
    for (const char16_t curva : {u'\u201C', u'\u201D', u'\u201E'})
        texto.replace(QChar(curva), QLatin1Char('"'));
    const bool citar = texto.contains(QLatin1Char(',')) || texto.contains(QLatin1Char('"'))
                       || texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'));
    if (!citar)
        return texto;
    texto.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QString(QLatin1Char('"') + texto + QLatin1Char('"'));
}

QString csvCampo(const Json &valor)
{
    if (valor.is_null())
        return QString();
    if (const auto texto = formaTexto(valor))
        return csvCampo(*texto);
    // Lists and objects have no text form of their own; their JSON text stands in.
    return csvCampo(QString::fromUtf8(serializarJson(valor)));
}

QString csvFila(const QList<Json> &valores)
{
    QStringList campos;
    campos.reserve(valores.size());
    for (const Json &valor : valores)
        campos.append(csvCampo(valor));
    return campos.join(QLatin1Char(','));
}

QString csvFila(const QStringList &valores)
{
    QStringList campos;
    campos.reserve(valores.size());
    for (const QString &valor : valores)
        campos.append(csvCampo(valor));
    return campos.join(QLatin1Char(','));
}

QByteArray codificarLatin1(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        if (c <= 0xFF) {
            bytes.append(char(c));
            continue;
        }
        switch (c) {
        case U'\u2010': // hyphens and dashes
        case U'\u2011':
        case U'\u2012':
        case U'\u2013':
        case U'\u2014':
        case U'\u2015':
        case U'\u2212': // minus sign
            bytes.append('-');
            break;
        case U'\u2018':
        case U'\u2019':
        case U'\u201A':
            bytes.append('\'');
            break;
        case U'\u201C':
        case U'\u201D':
        case U'\u201E':
            bytes.append('"');
            break;
        case U'\u2026':
            bytes.append("...");
            break;
        default:
            bytes.append('?'); // one mark for a character, even one beyond the 16-bit range
        }
    }
    return bytes;
}

} // namespace tvx
