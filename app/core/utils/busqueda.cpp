#include "core/utils/busqueda.h"

#include "core/utils/en_segundo_plano.h"

#include <QRegularExpression>

#include <algorithm>

namespace tvx {

namespace {

// A small letter without the accent the search ignores.
char16_t sinAcento(char16_t u)
{
    switch (u) {
    case u'á':
        return u'a';
    case u'é':
        return u'e';
    case u'í':
        return u'i';
    case u'ó':
        return u'o';
    case u'ú':
    case u'ü':
        return u'u';
    case u'ñ':
        return u'n';
    default:
        return u;
    }
}

} // namespace

QString normalizarTexto(const QString &texto)
{
    QString resultado = texto.trimmed().toLower();
    for (QChar &c : resultado)
        c = QChar(sinAcento(c.unicode()));
    return resultado;
}

namespace {

// normalizarTexto of one Latin-1 character: its lower case (Latin-1's capitals are 0x20 below
// their small letters, but for "×") without the accents the search ignores.
char16_t normalizadoLatino(char16_t u)
{
    if ((u >= u'A' && u <= u'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
        u = char16_t(u + 0x20);
    return sinAcento(u);
}

// normalizarTexto of a trimmed text that is all Latin-1 (a catalog's names and codes),
// appended to `destino`; false (and `destino` as it was) when a character is not.
bool anexarLatinoNormalizado(QString &destino, QStringView recortado)
{
    const qsizetype inicio = destino.size();
    destino.resize(inicio + recortado.size());
    QChar *escrito = destino.data() + inicio;
    for (const QChar c : recortado) {
        const char16_t u = c.unicode();
        if (u > 0xFF) {
            destino.truncate(inicio);
            return false;
        }
        *escrito++ = QChar(normalizadoLatino(u));
    }
    return true;
}

} // namespace

QString calcularTextoBusqueda(const QStringList &campos)
{
    // Built in one string: a whole catalog's texts are made while it loads.
    qsizetype largo = 0;
    for (const QString &campo : campos)
        largo += campo.size() + 3;
    QString resultado;
    resultado.reserve(largo);
    for (const QString &campo : campos) {
        const QStringView recortado = QStringView(campo).trimmed();
        if (recortado.isEmpty())
            continue;
        if (!resultado.isEmpty())
            resultado.append(u" | ");
        if (!anexarLatinoNormalizado(resultado, recortado))
            resultado.append(normalizarTexto(campo));
    }
    return resultado;
}

ConsultaBusqueda::ConsultaBusqueda(const QString &consulta)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    _palabras = normalizarTexto(consulta).split(blancos, Qt::SkipEmptyParts);
}

namespace {

// The same as QString::contains, quicker on short texts: the word's first letter is looked for
// with the vectorised single-character search and only there is the rest compared.
bool contiene(QStringView texto, QStringView palabra)
{
    const qsizetype largo = palabra.size();
    if (largo == 0)
        return true;
    if (largo > texto.size())
        return false;
    const QStringView inicios = texto.first(texto.size() - largo + 1);
    const QChar primera = palabra.front();
    const QStringView resto = palabra.sliced(1);
    for (qsizetype desde = 0;;) {
        const qsizetype i = inicios.indexOf(primera, desde);
        if (i < 0)
            return false;
        if (texto.sliced(i + 1, largo - 1) == resto)
            return true;
        desde = i + 1;
    }
}

} // namespace

bool ConsultaBusqueda::coincide(const QString &textoBusqueda) const
{
    for (const QString &palabra : _palabras) {
        if (!contiene(textoBusqueda, palabra))
            return false;
    }
    return true;
}

namespace {

// Below this many texts one thread is quicker than handing out runs (20,000 products: 0.6 ms
// alone, 1.3 ms waking helpers on two cores); above it a keystroke over a whole catalogue is
// split so that it stays within a frame.
constexpr qsizetype minimoEnParalelo = 65536;
constexpr qsizetype porTrozo = 4096;

// The positions `i` in [0, n) for which `coincide(i)` holds, in order.
template <typename Coincide> QList<qsizetype> recorrer(qsizetype n, Coincide coincide)
{
    QList<qsizetype> resultado;
    if (n < minimoEnParalelo) {
        for (qsizetype i = 0; i < n; ++i)
            if (coincide(i))
                resultado.append(i);
        return resultado;
    }
    QList<QList<qsizetype>> trozos((n + porTrozo - 1) / porTrozo);
    repartir(trozos.size(), [&](qsizetype t) {
        QList<qsizetype> &propio = trozos[t];
        const qsizetype hasta = std::min(n, (t + 1) * porTrozo);
        for (qsizetype i = t * porTrozo; i < hasta; ++i)
            if (coincide(i))
                propio.append(i);
    });
    qsizetype total = 0;
    for (const QList<qsizetype> &trozo : std::as_const(trozos))
        total += trozo.size();
    resultado.reserve(total);
    for (const QList<qsizetype> &trozo : std::as_const(trozos))
        resultado.append(trozo);
    return resultado;
}

} // namespace

QList<qsizetype> ConsultaBusqueda::coincidencias(const QList<QString> &textos) const
{
    return recorrer(textos.size(), [&](qsizetype i) { return coincide(textos.at(i)); });
}

QList<qsizetype> ConsultaBusqueda::coincidencias(const QList<QString> &textos,
                                                 const QList<qsizetype> &candidatas) const
{
    QList<qsizetype> posiciones = recorrer(
        candidatas.size(), [&](qsizetype i) { return coincide(textos.at(candidatas.at(i))); });
    for (qsizetype &posicion : posiciones)
        posicion = candidatas.at(posicion);
    return posiciones;
}

QList<qsizetype> ConsultaBusqueda::coincidencias(const QList<QString> &textos, qsizetype desde,
                                                 qsizetype hasta) const
{
    QList<qsizetype> posiciones =
        recorrer(hasta - desde, [&](qsizetype i) { return coincide(textos.at(desde + i)); });
    for (qsizetype &posicion : posiciones)
        posicion += desde;
    return posiciones;
}

QList<qsizetype> filtrarPosiciones(const QList<qsizetype> &candidatas,
                                   const std::function<bool(qsizetype)> &coincide)
{
    QList<qsizetype> posiciones =
        recorrer(candidatas.size(), [&](qsizetype i) { return coincide(candidatas.at(i)); });
    for (qsizetype &posicion : posiciones)
        posicion = candidatas.at(posicion);
    return posiciones;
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
