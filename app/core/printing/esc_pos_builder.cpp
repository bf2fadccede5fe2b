/*
 * Turns a sale into the byte stream a receipt printer runs, by appending commands and text to one
 * buffer. construirTicketVenta drives the rest: it clears the buffer, resets the printer, writes
 * the company header, items, totals and payments, then feeds, optionally opens the drawer, and
 * cuts. Laid-out text is made printable before its width is counted and again when it is appended;
 * the second pass changes nothing, so padding worked out on the first still holds on paper.
 * Printer modes last until they are switched back, so the order of the mode calls matters.
 */
#include "core/printing/esc_pos_builder.h"

#include "core/utils/fechas.h"
#include "core/utils/formato.h"

#include <QRegularExpression>

namespace tvx {

namespace {

bool presente(const std::optional<QString> &texto)
{
    return texto && !texto->isEmpty();
}

// What each character becomes on paper: the accent fold, then 7-bit ASCII only. Server text goes
// through here, so a control character in a product name must never reach the printer as a
// command: controls and other white space print as a blank, dashes as "-", anything else
// outside ASCII as "?". One character in, one character out, so widths hold.
char32_t caracterImprimible(char32_t c)
{
    // Line feeds and tabs become blanks here as well, so a text can't break its own line; the line
    // ends on paper come from linea().
    if (c < 0x80)
        return (c < 0x20 || c == 0x7F) ? U' ' : c;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return U' ';
    case QChar::Punctuation_Dash:
        return U'-';
    default:
        break;
    }
    // Unicode files U+2212 under mathematical symbols, not dashes, so the category test above does
    // not catch it.
    if (c == 0x2212) // minus sign
        return U'-';
    return U'?';
}

QString soloAscii(const QString &texto)
{
    QString resultado;
    resultado.reserve(texto.size());
    // Walking code points instead of UTF-16 units makes a surrogate pair, such as an emoji, print
    // as one "?" and count as one column.
    for (const char32_t c : texto.toUcs4())
        resultado += QChar(char16_t(caracterImprimible(c)));
    return resultado;
}

} // namespace

EscPosBuilder::EscPosBuilder(AnchoPapel ancho, CodificacionTexto codificacion)
    : _ancho(ancho), _codificacion(codificacion)
{}

int EscPosBuilder::_columnas() const
{
    // Characters per line at normal width. Double height leaves this count valid; double width
    // halves what fits.
    return _ancho == AnchoPapel::mm58 ? 32 : 48;
}

QString EscPosBuilder::_separador() const
{
    return QString(_columnas(), QLatin1Char('-'));
}

void EscPosBuilder::inicializar()
{
    _bytes.append("\x1B\x40", 2);
}

void EscPosBuilder::alinear(int n)
{
    // The printer expects the raw value 0 or 1 here, not the digit character.
    _bytes.append("\x1B\x61", 2);
    _bytes.append(char(n));
}

void EscPosBuilder::negritas(bool activas)
{
    _bytes.append("\x1B\x45", 2);
    _bytes.append(char(activas ? 1 : 0));
}

void EscPosBuilder::tamano(bool dobleAncho, bool dobleAlto)
{
    // Both flags travel in one mode byte: 0x20 doubles the width and 0x10 the height, so true,
    // true sends 0x30 and false, false returns to normal size.
    _bytes.append("\x1B\x21", 2);
    _bytes.append(char((dobleAncho ? 0x20 : 0) | (dobleAlto ? 0x10 : 0)));
}

void EscPosBuilder::linea(const QString &texto)
{
    _agregarTexto(texto);
    _bytes.append('\n');
}

void EscPosBuilder::cortarPapel()
{
    _bytes.append("\x1D\x56\x01", 3);
}

void EscPosBuilder::abrirCajon()
{
    // The explicit length is needed because the command contains a zero byte, which would end the
    // literal early. The last two bytes are the pulse's on and off times in units of 2 ms: 25
    // gives 50 ms, 250 gives 500 ms.
    _bytes.append("\x1B\x70\x00\x19\xFA", 5);
}

QString EscPosBuilder::_quitarAcentos(const QString &texto)
{
    // The two strings are matched by position, so they must stay the same length and in the same
    // order.
    static const QString desde = QStringLiteral("áéíóúÁÉÍÓÚñÑüÜ");
    static const QString hacia = QStringLiteral("aeiouAEIOUnNuU");
    QString resultado = texto;
    for (QChar &c : resultado) {
        const qsizetype i = desde.indexOf(c);
        if (i >= 0)
            c = hacia.at(i);
    }
    return resultado;
}

// Text as it will be printed, character for character; every width is counted on this form.
// Composed first, so an accent typed as a separate mark folds like the precomposed letter.
QString EscPosBuilder::_imprimible(const QString &texto)
{
    // The order matters: folding has to come before the ASCII step, or "á" would print as "?"
    // instead of "a".
    return soloAscii(_quitarAcentos(texto.normalized(QString::NormalizationForm_C)));
}

void EscPosBuilder::_agregarTexto(const QString &texto)
{
    for (const QChar c : _imprimible(texto))
        _bytes.append(char(c.unicode() & 0x7F));
}

// Fills lines greedily with whole words and returns at least one line. Runs of white space
// collapse to one blank, and leading blanks are lost.
QStringList EscPosBuilder::_envolver(const QString &texto) const
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    const int columnas = _columnas();
    const QStringList palabras = _imprimible(texto).split(blancos, Qt::SkipEmptyParts);
    QStringList lineas;
    QString actual;
    for (QString palabra : palabras) {
        const QString candidato =
            actual.isEmpty() ? palabra : QString(actual + QLatin1Char(' ') + palabra);
        if (candidato.size() > columnas) {
            if (!actual.isEmpty())
                lineas << actual;
            // A word wider than the paper is cut into full lines: 70 characters on 32 columns give
            // 32, 32 and 6. The last 6 stay in actual, so the next word can still join them.
            while (palabra.size() > columnas) {
                lineas << palabra.left(columnas);
                palabra = palabra.mid(columnas);
            }
            actual = palabra;
        } else {
            actual = candidato;
        }
    }
    if (!actual.isEmpty())
        lineas << actual;
    // Blank text still yields one empty line, so the caller prints a blank line rather than
    // nothing.
    if (lineas.isEmpty())
        lineas << QString();
    return lineas;
}

// Pads between the two texts so the right one ends at the last column. On 48 columns, a left text
// of 8 and a right one of 7 get 33 blanks between them. On 32 columns, 26 and 8 would need 35 with
// the separating blank, so the right text drops to its own line behind 24 blanks.
QStringList EscPosBuilder::_dosColumnas(const QString &izquierda, const QString &derecha) const
{
    const int columnas = _columnas();
    const QString izq = _imprimible(izquierda);
    const QString der = _imprimible(derecha);
    if (der.size() > columnas)
        return {der.left(columnas)};
    // At least one space between them: a text glued to its amount reads as another amount.
    if (izq.size() + 1 + der.size() <= columnas || izq.isEmpty())
        return {izq + QString(columnas - izq.size() - der.size(), QLatin1Char(' ')) + der};
    // A left text that does not fit goes whole on its own lines, the amount under it.
    QStringList lineas = _envolver(izq);
    lineas << QString(columnas - der.size(), QLatin1Char(' ')) + der;
    return lineas;
}

QString EscPosBuilder::_moneda(double monto)
{
    return formatearMoneda(monto);
}

QString EscPosBuilder::_fechaLegible(const QDateTime &instante)
{
    // The long dash counts as dash punctuation, so it reaches the paper as "-".
    if (!instante.isValid())
        return QStringLiteral("—");
    return formatearFechaHora(enZonaActiva(instante));
}

QByteArray EscPosBuilder::construirTicketVenta(bool abrirCajonAlFinal,
                                               const EmpresaTicketInfo &empresa,
                                               const ReciboData &recibo)
{
    const auto envuelto = [this](const QString &texto) {
        for (const QString &l : _envolver(texto))
            linea(l);
    };
    const auto dos = [this](const QString &izquierda, const QString &derecha) {
        for (const QString &l : _dosColumnas(izquierda, derecha))
            linea(l);
    };

    _bytes.clear();
    // The reset comes first so that alignment, bold or size left on by an earlier job can't carry
    // over into this ticket.
    inicializar();

    alinear(1);
    negritas(true);
    tamano(true, true);
    linea(empresa.nombre);
    // Normal width must be back before anything is wrapped or padded, because _columnas() counts
    // normal-width characters.
    tamano(false, false);
    negritas(false);

    // Skipped when it equals the name, which would otherwise print twice in a row.
    if (empresa.razonSocial && *empresa.razonSocial != empresa.nombre)
        linea(*empresa.razonSocial);
    const QString direccion = empresa.direccionCompleta();
    if (!direccion.isEmpty())
        envuelto(direccion);
    if (presente(empresa.rfc))
        linea(QStringLiteral("RFC: %1").arg(*empresa.rfc));
    if (presente(empresa.telefono))
        linea(QStringLiteral("Tel: %1").arg(*empresa.telefono));

    linea();
    alinear(0);

    linea(recibo.folio);
    linea(_fechaLegible(recibo.fecha));
    linea(QStringLiteral("Atiende: %1").arg(recibo.atiende));
    if (presente(recibo.cliente))
        linea(QStringLiteral("Cliente: %1").arg(*recibo.cliente));
    if (recibo.nivelPrecio)
        linea(QStringLiteral("Precio: %1").arg(*recibo.nivelPrecio));

    linea(_separador());
    for (const ReciboLinea &l : recibo.lineas) {
        // An item takes its name, wrapped if needed, then an indented "quantity x unit price" row
        // with the line amount at the right edge.
        envuelto(l.nombre);
        dos(QString(QStringLiteral("  ") + QString::number(l.cantidad) + QStringLiteral(" x ") +
                    _moneda(l.precioUnitario)),
            _moneda(l.importe));
    }

    linea(_separador());
    dos(QStringLiteral("Subtotal"), _moneda(recibo.subtotal));
    // The discount is held as a positive number; its minus sign is added just for printing.
    if (recibo.descuento > 0)
        dos(QStringLiteral("Descuento"), QString(QLatin1Char('-') + _moneda(recibo.descuento)));

    negritas(true);
    // Only the height is doubled: the row is padded for the full column count, which double width
    // would overrun.
    tamano(false, true);
    dos(QStringLiteral("TOTAL"), _moneda(recibo.total));
    tamano(false, false);
    negritas(false);

    linea();

    for (const ReciboPago &pago : recibo.pagos) {
        dos(etiquetaMetodoPago(pago.metodo), _moneda(pago.monto));
        if (pago.recibido)
            dos(QStringLiteral("  Recibido"), _moneda(*pago.recibido));
    }

    if (recibo.cambio > 0) {
        negritas(true);
        dos(QStringLiteral("Cambio"), _moneda(recibo.cambio));
        negritas(false);
    }

    linea();
    alinear(1);
    linea(QStringLiteral("Gracias por su compra"));
    // These blank lines feed the last text past the cutter, which sits beyond the print head.
    linea();
    linea();
    linea();

    // The drawer pulse goes out ahead of the cut. The buffer is kept afterwards, so bytes()
    // returns the same ticket until more is appended or another is built.
    if (abrirCajonAlFinal)
        abrirCajon();
    cortarPapel();
    return _bytes;
}

} // namespace tvx
