// Reads XLSX workbooks back with real readers: openpyxl (with the sheet's own XML) and, where it
// is installed, LibreOffice headless, as a person's spreadsheet program would open them.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tvx::test {

struct CeldaLeida
{
    enum class Tipo { vacia, texto, entero, decimal, formula };
    Tipo tipo = Tipo::vacia;
    QString texto;     // a text cell's text, a formula's source
    double numero = 0; // a number cell's full value
};

struct LibroLeido
{
    bool valido = false;
    QString error;
    QStringList hojas;
    QList<QList<CeldaLeida>> filas; // of the first sheet; trailing empty cells left out
    // From the first sheet's XML: the "t" attribute of every written cell ("" for a number),
    // and how many formulas it holds.
    QStringList tiposXml;
    int formulasXml = 0;
};

// openpyxl as the system's Python has it.
LibroLeido leerConOpenpyxl(const QByteArray &xlsx);

bool hayLibreOffice();
// LibreOffice converts the workbook to a flat OpenDocument sheet, which is read here. Numbers
// come back as decimal cells (that format has no integer kind).
LibroLeido leerConLibreOffice(const QByteArray &xlsx);

} // namespace tvx::test
