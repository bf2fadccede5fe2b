/*
 * Each reader hands the PDF bytes to one helper, which saves them to a temporary file, runs a
 * command-line tool on it and returns what the tool printed. The readers then pick their values
 * out of that text with regular expressions. Rendering to PNG uses only the success flag, because
 * its result is the files the tool writes.
 */
#include "herramientas_pdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace tvx::test {

namespace {

// Runs a poppler tool on the bytes written to a temporary file; returns its standard output.
QByteArray ejecutar(const QString &programa, QStringList argumentos, const QByteArray &pdf,
                    bool *ok = nullptr)
{
    // The folder disappears on return, so a tool's files must go elsewhere to last, as with the
    // prefix given to pdfAPng.
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("documento.pdf"));
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(pdf) != pdf.size()) {
        if (ok)
            *ok = false;
        return {};
    }
    // Closing flushes the bytes, so the tool finds the whole document on disk.
    archivo.close();
    for (QString &a : argumentos)
        a.replace(QStringLiteral("%PDF%"), ruta);
    QProcess proceso;
    proceso.start(programa, argumentos);
    const bool termino = proceso.waitForFinished(120000);
    // A tool that could not start also makes waitForFinished return false, so it counts as a
    // failure here.
    if (ok)
        *ok = termino && proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0;
    return proceso.readAllStandardOutput();
}

} // namespace

InfoPdf infoPdf(const QByteArray &pdf)
{
    // `valido` stays false until both lines are found. "Pages: 3" and "Page size: 595 x 842 pts"
    // give 3 pages and a size of 595 by 842.
    InfoPdf info;
    bool ok = false;
    const QString salida =
        QString::fromUtf8(ejecutar(QStringLiteral("pdfinfo"), {QStringLiteral("%PDF%")}, pdf, &ok));
    if (!ok)
        return info;
    static const QRegularExpression paginas(QStringLiteral("^Pages:\\s+(\\d+)"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression tamano(
        QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+) pts"),
        QRegularExpression::MultilineOption);
    const auto p = paginas.match(salida);
    const auto t = tamano.match(salida);
    if (!p.hasMatch() || !t.hasMatch())
        return info;
    info.paginas = p.captured(1).toInt();
    info.tamano = QSizeF(t.captured(1).toDouble(), t.captured(2).toDouble());
    info.valido = true;
    return info;
}

QString textoPdf(const QByteArray &pdf)
{
    return QString::fromUtf8(
        ejecutar(QStringLiteral("pdftotext"),
                 {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                  QStringLiteral("%PDF%"), QStringLiteral("-")},
                 pdf));
}

QList<PalabraPdf> palabrasPdf(const QByteArray &pdf)
{
    const QString html = QString::fromUtf8(
        ejecutar(QStringLiteral("pdftotext"),
                 {QStringLiteral("-bbox"), QStringLiteral("%PDF%"), QStringLiteral("-")}, pdf));
    // One pattern finds both page openings and words, so matches come in document order and the
    // page counter is right for each word.
    static const QRegularExpression etiqueta(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PalabraPdf> palabras;
    // The first page tag raises this to 0.
    int pagina = -1;
    for (auto it = etiqueta.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++pagina;
            continue;
        }
        const QPointF a(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF b(m.captured(3).toDouble(), m.captured(4).toDouble());
        QString texto = m.captured(5);
        // "&amp;" goes last: the printed "&amp;lt;" must end as "&lt;", and decoding it first
        // would turn it into "<".
        texto.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        palabras.append({qMax(pagina, 0), texto, QRectF(a, b)});
    }
    return palabras;
}

bool pdfAPng(const QByteArray &pdf, const QString &prefijo, int dpi)
{
    bool ok = false;
    ejecutar(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
              QStringLiteral("%PDF%"), prefijo},
             pdf, &ok);
    return ok;
}

} // namespace tvx::test
