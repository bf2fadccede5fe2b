/*
 * Turns date texts into UTC instants, and instants into the wall clock of a zone. A zone's clock
 * comes back as a QDateTime labelled UTC that carries the local fields, so it suits display and
 * calendar days but is no longer the real instant. The active zone is one process-wide string,
 * read again at each conversion that uses it.
 */
#include "core/utils/fechas.h"

#include "core/utils/json.h"
#include "core/utils/reloj.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace tvx {

namespace {

QString &zonaActiva()
{
    static QString zona = kZonaPorDefecto;
    return zona;
}

QTimeZone zonaDe(const QString &nombre)
{
    QTimeZone zona(nombre.toUtf8());
    // A name that gives no valid zone falls back to the default one.
    if (!zona.isValid())
        zona = QTimeZone(kZonaPorDefecto.toUtf8());
    return zona;
}

QDateTime comoUtc(const QDateTime &valor)
{
    if (valor.timeSpec() == Qt::UTC)
        return valor;
    // Clock fields of a non-UTC value are taken as a UTC reading.
    return QDateTime(valor.date(), valor.time(), Qt::UTC);
}

QDateTime relojEn(const QDateTime &instanteUtc, const QString &zona)
{
    const QDateTime local = instanteUtc.toTimeZone(zonaDe(zona));
    // 15:00 UTC in a zone at -05:00 becomes 10:00 labelled UTC; converting that result again would
    // shift it twice.
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

} // namespace

QString zonaHorariaActiva()
{
    return zonaActiva();
}

void establecerZonaHorariaActiva(const QString &zona)
{
    zonaActiva() = zona;
}

QDateTime parsearFechaUtc(const QString &valor)
{
    static const QRegularExpression conZona(QStringLiteral("[+-]\\d\\d:\\d\\d$"));
    static const QRegularExpression iso(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?)?"
        "(Z|([+-])(\\d\\d):(\\d\\d))$"));
    if (valor.isNull())
        return {};
    QString texto = valor;
    // A text with no zone is read as UTC. An offset without its colon, such as "-0500", also gains
    // the "Z" and then fails the pattern below.
    if (!texto.endsWith(QLatin1Char('Z')) && !conZona.match(texto).hasMatch())
        texto += QLatin1Char('Z');
    const auto m = iso.match(texto);
    if (!m.hasMatch())
        return {};
    const QDate fecha(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // February 30 gives an invalid result; it doesn't roll over into March.
    if (!fecha.isValid())
        return {};
    const int hora = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minuto = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int segundo = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The fraction is cut or padded to milliseconds: "5" gives 500, "123456" gives 123.
    const int milis = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime hora_(hora, minuto, segundo, milis);
    if (!hora_.isValid())
        return {};
    QDateTime resultado(fecha, hora_, Qt::UTC);
    if (!m.captured(9).isEmpty()) {
        const int signo = m.captured(9) == QLatin1String("-") ? -1 : 1;
        const int desfase = (m.captured(10).toInt() * 60 + m.captured(11).toInt()) * 60;
        // The offset is subtracted to reach UTC: 10:00+02:00 becomes 08:00.
        resultado = resultado.addSecs(-signo * desfase);
    }
    return resultado;
}

QDateTime parsearFechaUtc(const std::optional<QString> &valor)
{
    return valor ? parsearFechaUtc(*valor) : QDateTime();
}

QDateTime parsearFechaUtc(const Json &valor)
{
    const auto texto = formaTexto(valor);
    return texto ? parsearFechaUtc(*texto) : QDateTime();
}

QDateTime enZona(const QDateTime &instante, const QString &zona)
{
    if (!instante.isValid())
        return {};
    return relojEn(comoUtc(instante), zona);
}

QDateTime enZonaActiva(const QDateTime &instante)
{
    return enZona(instante, zonaHorariaActiva());
}

QDateTime ahoraEnZona(const QString &zona)
{
    return relojEn(ahoraUtc(), zona);
}

QDateTime hoyEnZona(const QString &zona)
{
    return QDateTime(ahoraEnZona(zona).date(), QTime(0, 0), Qt::UTC);
}

} // namespace tvx
