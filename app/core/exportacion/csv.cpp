#include "core/exportacion/csv.h"

namespace tvx {

QString csvCampo(const QString &texto)
{
    const bool citar = texto.contains(QLatin1Char(',')) || texto.contains(QLatin1Char('"'))
                       || texto.contains(QLatin1Char('\n')) || texto.contains(QLatin1Char('\r'));
    if (!citar)
        return texto;
    QString dentro = texto;
    dentro.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QString(QLatin1Char('"') + dentro + QLatin1Char('"'));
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
    for (const QChar c : texto)
        bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
    return bytes;
}

} // namespace tvx
