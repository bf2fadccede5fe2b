/*
 * Turns numbers, dates and payment codes into display text. The two number formatters share
 * agrupar, which expects bare digits, so each takes the sign off first and puts it back in front.
 * The date functions taking relojDeZona print its clock fields as they stand, while
 * formatearInstante converts a UTC instant to the active zone before printing; an instant given to
 * the others would show UTC time.
 */
#include "core/utils/formato.h"

#include "core/utils/fechas.h"

#include <QDateTime>

#include <cmath>

namespace tvx {

namespace {

// Digits grouped by three from the right.
QString agrupar(const QString &digitos)
{
    QString resultado;
    resultado.reserve(digitos.size() + digitos.size() / 3);
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The comma goes in when the digits still to write are a multiple of three: "1234567" gets
        // one at i = 1 and i = 4. Without i > 0, "123" would start with a comma.
        if (i > 0 && (n - i) % 3 == 0)
            resultado += QLatin1Char(',');
        resultado += digitos.at(i);
    }
    return resultado;
}

} // namespace

QString formatearEntero(qint64 n)
{
    // Through the unsigned magnitude so the smallest qint64 does not overflow.
    const quint64 magnitud = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString texto = agrupar(QString::number(magnitud));
    return n < 0 ? QString(QLatin1Char('-') + texto) : texto;
}

QString formatearCantidad(qint64 n, const QString &singular, const QString &plural)
{
    // Exactly 1 takes the singular; 0 and -1 take the plural.
    return (n == 1 ? singular : plural).arg(formatearEntero(n));
}

QString formatearMoneda(double monto)
{
    // NaN and infinities have no decimal point to split at below, so they show as $0.00.
    if (!std::isfinite(monto))
        monto = 0;
    const QString fijo = QString::number(std::fabs(monto), 'f', 2);
    const qsizetype punto = fijo.indexOf(QLatin1Char('.'));
    const QString texto = QString(QLatin1Char('$') + agrupar(fijo.left(punto)) + fijo.mid(punto));
    // Tested on the rounded text, not on monto: -0.004 rounds to "0.00" and must not show as
    // "-$0.00".
    const bool esCero = fijo == QLatin1String("0.00");
    return monto < 0 && !esCero ? QString(QLatin1Char('-') + texto) : texto;
}

QString formatearFechaHora(const QDateTime &relojDeZona)
{
    return relojDeZona.isValid() ? relojDeZona.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                 : QString();
}

QString formatearFechaCorta(const QDateTime &relojDeZona)
{
    return relojDeZona.isValid() ? relojDeZona.toString(QStringLiteral("dd/MM/yy")) : QString();
}

QString formatearFechaHoraCorta(const QDateTime &relojDeZona)
{
    return relojDeZona.isValid() ? relojDeZona.toString(QStringLiteral("dd/MM/yy HH:mm"))
                                 : QString();
}

QString formatearFechaSinCeros(const QDateTime &relojDeZona)
{
    return relojDeZona.isValid() ? relojDeZona.toString(QStringLiteral("d/M/yyyy")) : QString();
}

QString formatearInstante(const QDateTime &instanteUtc, const QString &patron)
{
    if (!instanteUtc.isValid())
        return QStringLiteral("—");
    return enZonaActiva(instanteUtc).toString(patron);
}

QString etiquetaMetodoPago(const QString &codigo)
{
    if (codigo == QLatin1String("efectivo"))
        return QStringLiteral("Efectivo");
    if (codigo == QLatin1String("tarjeta"))
        return QStringLiteral("Tarjeta");
    if (codigo == QLatin1String("transferencia"))
        return QStringLiteral("Transferencia");
    return codigo;
}

} // namespace tvx
