#include "core/utils/busqueda.h"

#include <QRegularExpression>

#include <algorithm>

namespace tvx {

QString normalizarTexto(const QString &texto)
{
    QString resultado = texto.trimmed().toLower();
    for (QChar &c : resultado) {
        switch (c.unicode()) {
        case u'á': c = u'a'; break;
        case u'é': c = u'e'; break;
        case u'í': c = u'i'; break;
        case u'ó': c = u'o'; break;
        case u'ú':
        case u'ü': c = u'u'; break;
        case u'ñ': c = u'n'; break;
        default: break;
        }
    }
    return resultado;
}

QString calcularTextoBusqueda(const QStringList &campos)
{
    QStringList partes;
    for (const QString &campo : campos) {
        if (campo.isNull() || campo.trimmed().isEmpty())
            continue;
        partes.append(normalizarTexto(campo));
    }
    return partes.join(QStringLiteral(" | "));
}

ConsultaBusqueda::ConsultaBusqueda(const QString &consulta)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    _palabras = normalizarTexto(consulta).split(blancos, Qt::SkipEmptyParts);
}

bool ConsultaBusqueda::coincide(const QString &textoBusqueda) const
{
    for (const QString &palabra : _palabras) {
        if (!textoBusqueda.contains(palabra))
            return false;
    }
    return true;
}

bool ConsultaBusqueda::restringe(const ConsultaBusqueda &anterior) const
{
    for (const QString &vieja : anterior._palabras) {
        const bool cubierta =
            std::any_of(_palabras.cbegin(), _palabras.cend(),
                        [&](const QString &nueva) { return nueva.contains(vieja); });
        if (!cubierta)
            return false;
    }
    return true;
}

bool coincideBusquedaPrecalculada(const QString &consulta, const QString &textoBusqueda)
{
    // Lists call this once per item with the same query: keep the last one prepared.
    thread_local QString ultima;
    thread_local ConsultaBusqueda preparada{QString()};
    if (consulta != ultima || consulta.isNull() != ultima.isNull()) {
        preparada = ConsultaBusqueda(consulta);
        ultima = consulta;
    }
    return preparada.coincide(textoBusqueda);
}

bool coincideBusqueda(const QString &consulta, const QStringList &campos)
{
    return coincideBusquedaPrecalculada(consulta, calcularTextoBusqueda(campos));
}

} // namespace tvx
