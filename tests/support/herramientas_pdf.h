// Reads PDF files back with poppler's command-line tools, as a person's viewer would see them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tvx::test {

struct InfoPdf
{
    int paginas = 0;
    QSizeF tamano; // of the first page, in points
    bool valido = false;
};

InfoPdf infoPdf(const QByteArray &pdf);
// The text of every page in reading order (pdftotext -raw), pages separated by form feeds.
QString textoPdf(const QByteArray &pdf);
struct PalabraPdf
{
    int pagina = 0; // from 0
    QString texto;
    QRectF caja; // in points, from the top left corner of the page
};
// Every word with its place (pdftotext -bbox).
QList<PalabraPdf> palabrasPdf(const QByteArray &pdf);

// Renders the pages to PNG files named <prefijo>-<n>.png; returns false if pdftoppm failed.
bool pdfAPng(const QByteArray &pdf, const QString &prefijo, int dpi = 110);

} // namespace tvx::test
